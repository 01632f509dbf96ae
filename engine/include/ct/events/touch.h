#pragma once

#include "ct/base/geometry.h"
#include "ct/base/ref.h"

namespace ct {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// One finger (or the mouse) in design coordinates, origin at the bottom left.
class Touch : public Ref {
  public:
    static Touch* create(int id, const Vec2& location);

    [[nodiscard]] int getId() const { return _id; }
    [[nodiscard]] const Vec2& getLocation() const { return _location; }
    [[nodiscard]] const Vec2& getPreviousLocation() const { return _previous; }
    [[nodiscard]] const Vec2& getStartLocation() const { return _start; }
    [[nodiscard]] Vec2 getDelta() const { return _location - _previous; }

    // A new gesture starts at `location`; later points move it.
    void setTouchInfo(int id, const Vec2& location, bool start);

    bool init(int id, const Vec2& location);

  private:
    int _id = 0;
    Vec2 _location;
    Vec2 _previous;
    Vec2 _start;
};

// Passed to touch handlers; a handler may stop the event from reaching further listeners.
class Event {
  public:
    explicit Event(TouchPhase phase) : _phase(phase) {}
    [[nodiscard]] TouchPhase getPhase() const { return _phase; }
    void stopPropagation() { _stopped = true; }
    [[nodiscard]] bool isStopped() const { return _stopped; }
    void resetStopped() { _stopped = false; }

  private:
    TouchPhase _phase;
    bool _stopped = false;
};

}  // namespace ct
