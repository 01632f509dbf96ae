#pragma once

namespace ct {

// What a backend drives: the game implements it once (its application delegate).
class ApplicationDelegate {
  public:
    virtual ~ApplicationDelegate() = default;

    // Called once when the platform has started; false means the app cannot run.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace ct
