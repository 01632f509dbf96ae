#pragma once
// A recording Java side with every method of the game's bridge, as a phone's has: the two
// measurements answer 1, the other methods do nothing. The driver, the replay and the tests
// answer the bridge this way.

#include "JniBriage.h"
#include "ct/headless/recording_static_method_backend.h"

namespace chronotap {

inline void answerEveryBridgeMethod(ct::RecordingStaticMethodBackend& java) {
    for (const JniBriage::Method& method : JniBriage::kStaticMethods) {
        if (method.role == JniBriage::Role::Measurement) {
            java.answer(JniBriage::kClassName, method.name, method.signature, 1.0f);
        } else {
            java.answer(JniBriage::kClassName, method.name, method.signature);
        }
    }
}

}  // namespace chronotap
