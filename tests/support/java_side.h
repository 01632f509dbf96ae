#pragma once
// A recording Java side that has every method of the game's bridge (app/bridge_answers.h),
// installed while it lives.

#include "app/bridge_answers.h"

namespace chronotap::test {

using chronotap::answerEveryBridgeMethod;

// Such a Java side, installed while it lives.
class CompleteJavaSide {
  public:
    CompleteJavaSide() {
        answerEveryBridgeMethod(java);
        java.install();
    }
    ~CompleteJavaSide() { ct::StaticMethodLookup::setBackend(nullptr); }
    CompleteJavaSide(const CompleteJavaSide&) = delete;
    CompleteJavaSide& operator=(const CompleteJavaSide&) = delete;

    ct::RecordingStaticMethodBackend java;
};

}  // namespace chronotap::test
