#pragma once

#include <string>

#include "ct/base/geometry.h"
#include "ct/base/ref.h"

namespace ct {

// The surface the game draws into: a window, or an offscreen frame for headless runs.
class View : public Ref {
  public:
    static View* create(const std::string& title, const Size& frameSize);
    bool init(const std::string& title, const Size& frameSize);

    [[nodiscard]] const std::string& getTitle() const { return _title; }
    [[nodiscard]] const Size& getFrameSize() const { return _frameSize; }
    virtual void setFrameSize(const Size& size) { _frameSize = size; }

  protected:
    ~View() override = default;

  private:
    std::string _title;
    Size _frameSize;
};

}  // namespace ct
