// The floor of a game process with real sound: the libraries the game opens, a window of the
// game's size with a renderer, the mixer at the game's format, one frame drawn, then quit
// without waiting for the sound device. Prints the same first-frame line as the game.
// Given pictures (`floor_process PNG...`), the frame draws them, each loaded and made into a
// texture one after the other once the renderer is there: the plainest program that shows the
// same pictures as the game's first screen.
// `floor_process --for SECONDS [PNG...]` goes on drawing that frame about 60 times a second
// until SECONDS have passed since the start, reading the window's events, as a game's loop
// does: the floor of a window's resident memory after a few seconds (bench/memory_process.sh).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "floor_process: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 1, 1024);
    SDL_Window* window =
        SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 720, 1280, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (renderer == nullptr) {
        std::fprintf(stderr, "floor_process: %s\n", SDL_GetError());
        return 1;
    }
    double seconds = 0;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--for") == 0) {
        seconds = std::atof(argv[2]);
        first = 3;
    }
    std::vector<SDL_Texture*> pictures;
    for (int i = first; i < argc; ++i) {
        SDL_Surface* surface = IMG_Load(argv[i]);
        SDL_Texture* texture =
            surface != nullptr ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr;
        SDL_FreeSurface(surface);
        if (texture == nullptr) {
            std::fprintf(stderr, "floor_process: %s: %s\n", argv[i], SDL_GetError());
            return 1;
        }
        pictures.push_back(texture);
    }
    const auto draw = [&] {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (SDL_Texture* texture : pictures) {
            SDL_Rect to{0, 0, 0, 0};
            SDL_QueryTexture(texture, nullptr, nullptr, &to.w, &to.h);
            SDL_RenderCopy(renderer, texture, nullptr, &to);
        }
        SDL_RenderPresent(renderer);
    };
    draw();
    const std::chrono::duration<double, std::milli> since =
        std::chrono::steady_clock::now() - start;
    std::printf("floor: first frame drawn after %.1f ms\n", since.count());
    std::fflush(stdout);
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
           seconds) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        SDL_Delay(16);
        draw();
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return 0;
}
