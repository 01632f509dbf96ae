#pragma once

namespace ct {

// Pixel format the game asks of the window before it is created.
struct ContextAttributes {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
};

// What a backend drives: the game implements it once (its application delegate).
class ApplicationDelegate {
  public:
    virtual ~ApplicationDelegate() = default;

    // Called before the window exists.
    virtual void initContextAttributes() {}
    // Called once when the platform has started; false means the app cannot run.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    static void setContextAttributes(const ContextAttributes& attributes);
    [[nodiscard]] static const ContextAttributes& getContextAttributes();
};

}  // namespace ct
