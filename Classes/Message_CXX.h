#pragma once

#include <functional>
#include <string>

// Native message boxes. The callback receives 1, 0.01 s after the player confirmed the box,
// from the frame loop; the latest box's callback replaces any earlier one (see valid_fun.h).
class Message_CXX {
  public:
    Message_CXX() = delete;

    // One button, which confirms.
    static void showMessageBox(std::string title, std::string message, std::string button,
                               std::function<void(int)> callback);
    // A negative button, which only closes the box, and a positive one, which confirms.
    static void showMessageBox(std::string title, std::string message, std::string negative,
                               std::string positive, std::function<void(int)> callback);
};
