#pragma once
// A recording Java side that has every method of the game's bridge, as a phone's has: the two
// measurements answer 1, the other methods do nothing.

#include "JniBriage.h"
#include "ct/headless/recording_static_method_backend.h"

namespace chronotap::test {

inline void answerEveryBridgeMethod(ct::RecordingStaticMethodBackend& java) {
    for (const JniBriage::Method& method : JniBriage::kStaticMethods) {
        if (method.role == JniBriage::Role::Measurement) {
            java.answer(JniBriage::kClassName, method.name, method.signature, 1.0f);
        } else {
            java.answer(JniBriage::kClassName, method.name, method.signature);
        }
    }
}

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
