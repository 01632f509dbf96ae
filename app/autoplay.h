#pragma once
// The runner's built-in player (--autoplay): the player of driver_autoplay.h looking at the
// running scene in-process and acting as a person at the window would, by touches queued for
// the next frame and by tapping the buttons of the Java side's boxes.

#include <memory>
#include <string>

namespace chronotap {

class DesktopJavaSide;
class AutoPlayer;

class RunnerAutoplay {
  public:
    // `turns`: ends the frame loop once that many play-throughs are finished and the home
    // screen is back; 0 plays on until quit.
    RunnerAutoplay(DesktopJavaSide& javaSide, int turns);
    ~RunnerAutoplay();
    RunnerAutoplay(const RunnerAutoplay&) = delete;
    RunnerAutoplay& operator=(const RunnerAutoplay&) = delete;

    // Plays from the next frame on, one look or touch per frame.
    void start();
    [[nodiscard]] int finishedTurns() const;
    [[nodiscard]] int clearedStages() const;

  private:
    class Eyes;
    void tick();

    std::unique_ptr<AutoPlayer> _player;
    std::unique_ptr<Eyes> _eyes;
    int _turns;
    uint64_t _waitFrames = 0;
    bool _started = false;
    bool _ended = false;
    std::string _timerKey;
};

}  // namespace chronotap
