#pragma once

namespace ct {

// The game's "current time in seconds" (it seeds the random generator). It follows the system
// clock until a time is set; from then on it is virtual and moves only with the frames, so runs
// that set it are repeatable.
class Clock {
  public:
    [[nodiscard]] static double now();
    static void setCurrentTime(double seconds);
    static void useSystemTime();
    [[nodiscard]] static bool isVirtual();
    // Called by the scene manager after each frame; moves virtual time only.
    static void advance(double seconds);
};

}  // namespace ct
