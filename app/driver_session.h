#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "driver_options.h"
#include "game_run.h"

namespace ct {
class Node;
class RecordingAudioBackend;
class Scene;
}  // namespace ct

namespace chronotap {

class FrameCapture;
class LogRecorder;
class NodeInspector;

// One drive session: the engine set up headless on virtual time with the driver's store, its
// recorders for the Java side, audio and log, and the first scene; then one JSON command in,
// one JSON answer out. Time stands still between commands.
class DriverSession {
  public:
    explicit DriverSession(DriverOptions options);
    // Queries on a run opened elsewhere (a page in a browser, where the game runs on its own):
    // the commands that run frames or act are refused, and the records of the Java side,
    // audio, alerts and addresses are answered where the run keeps them.
    explicit DriverSession(GameRun& run);
    ~DriverSession();
    DriverSession(const DriverSession&) = delete;
    DriverSession& operator=(const DriverSession&) = delete;

    // Opens the store, sets the engine up and starts the first scene; false with a sentence in
    // `error` when the session cannot run.
    bool start(std::string& error);
    // After a failed start: --start named no level that can be played (a usage error).
    [[nodiscard]] bool isBadStart() const;
    // The same set-up with `scene` as the first scene in place of the --start one (tests).
    bool startWithScene(ct::Scene* scene, std::string& error);

    // Answers one request line with one JSON object (no line break), "ok" first.
    [[nodiscard]] std::string handle(std::string_view line);
    [[nodiscard]] bool quitRequested() const { return _quit; }

  private:
    struct Request;
    using Handler = std::string (DriverSession::*)(const Request&);
    static const std::pair<std::string_view, Handler> kCommands[];
    static const std::string_view kQueries[];
    // An attached session keeps only the newest log lines: nobody may ever ask for them.
    static constexpr size_t kAttachedLogLines = 1000;

    std::string advance(const Request& request);
    std::string touch(const Request& request);
    std::string tap(const Request& request);
    std::string tree(const Request& request);
    std::string find(const Request& request);
    std::string tapNode(const Request& request);
    std::string store(const Request& request);
    std::string storeSet(const Request& request);
    std::string java(const Request& request);
    std::string javaConfirm(const Request& request);
    std::string javaReward(const Request& request);
    std::string audio(const Request& request);
    std::string alerts(const Request& request);
    std::string urls(const Request& request);
    std::string log(const Request& request);
    std::string screenshot(const Request& request);
    std::string info(const Request& request);
    std::string quit(const Request& request);

    // The run, with `firstScene` in place of the --start one when given.
    bool open(std::function<ct::Scene*()> firstScene, std::string& error);

    // The scene the tree is read from: the running scene, or the one a transition shows.
    [[nodiscard]] ct::Node* inspectedRoot() const;
    [[nodiscard]] ct::Node& requireRoot() const;
    // Runs whole frames (ct::runFrames); answers how many ran.
    uint64_t runFrames(uint64_t frames);
    // Began, one frame, ended, one frame; answers how many frames ran.
    uint64_t tapAt(float x, float y, int id);

    DriverOptions _options;
    GameRun _ownRun;
    GameRun* _run = &_ownRun;
    bool _attached = false;
    std::unique_ptr<NodeInspector> _inspector;
    std::unique_ptr<LogRecorder> _log;
    std::vector<uint64_t> _javaFrames;            // the frame of each recorded Java call
    ct::RecordingAudioBackend* _audio = nullptr;  // owned by the audio engine
    std::unique_ptr<FrameCapture> _capture;
    std::set<int> _activeTouches;  // touch ids that began and have not ended
    size_t _treeAnswerSize = 0;    // of the last tree answer, to reserve the next
    bool _quit = false;
};

}  // namespace chronotap
