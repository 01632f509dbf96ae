/*
 * Plays the Java side of static method calls from a map of prepared answers. answer stores a
 * function under class, method and descriptor; resolve finds it and wraps it in a Handle; invoking
 * the handle records the call in the owner's list, computes the result and then runs the owner's
 * callback. Nothing here locks, and handles refer back to their backend, so it must outlive them.
 */
#include "ct/headless/recording_static_method_backend.h"

#include <utility>

namespace ct {
namespace {

// The zero value of a kind: what an answer with no result gives for a non-void method.
JavaValue zeroOf(JavaValue::Type type) {
    switch (type) {
        case JavaValue::Type::Void:
            return {};
        case JavaValue::Type::Boolean:
            return false;
        case JavaValue::Type::Int:
            return int32_t{0};
        case JavaValue::Type::Long:
            return int64_t{0};
        case JavaValue::Type::Float:
            return 0.0f;
        case JavaValue::Type::Double:
            return 0.0;
        case JavaValue::Type::String:
            return std::string();
    }
    return {};
}

}  // namespace

// Keeps its own copy of the answer from the time of resolve, so a later answer, forget or
// forgetAll does not change a handle already given out.
class RecordingStaticMethodBackend::Handle : public StaticMethodHandle {
  public:
    Handle(RecordingStaticMethodBackend& owner, Call call, Answer answer, JavaValue::Type result)
        : _owner(owner), _call(std::move(call)), _answer(std::move(answer)), _result(result) {}

    std::optional<JavaValue> invoke(std::span<const JavaValue> arguments) override {
        // The stored call has no arguments; copying it lets one handle be invoked many times with
        // different ones.
        Call call = _call;
        call.arguments.assign(arguments.begin(), arguments.end());
        // Recorded before the answer runs, so an answer that reads getCalls finds its own call
        // there. The local copy stays valid for the callback even if the list is cleared
        // meanwhile.
        _owner._calls.push_back(call);
        // Calling an empty std::function would throw, so an empty answer counts as a void result.
        JavaValue result = _answer ? _answer(arguments) : JavaValue();
        // A result of another kind is replaced, not converted: an Int 2 answered for a Float
        // method comes back as 0.0f.
        if (result.getType() != _result) {
            result = zeroOf(_result);
        }
        if (_owner._onCall) {
            // A copy: the handler may replace itself.
            auto onCall = _owner._onCall;
            onCall(call);
        }
        return result;
    }

  private:
    RecordingStaticMethodBackend& _owner;
    Call _call;
    Answer _answer;
    JavaValue::Type _result;
};

std::string RecordingStaticMethodBackend::Call::toString() const {
    std::string text = methodName + "(";
    for (size_t i = 0; i < arguments.size(); ++i) {
        text += i ? ", " : "";
        text += arguments[i].toString();
    }
    return text + ")";
}

void RecordingStaticMethodBackend::answer(std::string_view className, std::string_view methodName,
                                          std::string_view descriptor, JavaValue result) {
    // The fixed value is wrapped in a function that ignores its arguments, so the map holds one
    // kind of entry.
    answer(className, methodName, descriptor,
           [result = std::move(result)](std::span<const JavaValue>) { return result; });
}

void RecordingStaticMethodBackend::answer(std::string_view className, std::string_view methodName,
                                          std::string_view descriptor, Answer answer) {
    _answers[Key(className, methodName, descriptor)] = std::move(answer);
}

void RecordingStaticMethodBackend::forget(std::string_view className, std::string_view methodName,
                                          std::string_view descriptor) {
    _answers.erase(Key(className, methodName, descriptor));
}

void RecordingStaticMethodBackend::forgetAll() {
    _answers.clear();
}

std::vector<RecordingStaticMethodBackend::Call> RecordingStaticMethodBackend::getCalls(
    std::string_view methodName) const {
    std::vector<Call> calls;
    for (const Call& call : _calls) {
        if (call.methodName == methodName) {
            calls.push_back(call);
        }
    }
    return calls;
}

bool RecordingStaticMethodBackend::callNative(std::string_view className,
                                              std::string_view methodName) {
    return StaticMethodLookup::callNativeMethod(className, methodName, "()V");
}

std::unique_ptr<StaticMethodHandle> RecordingStaticMethodBackend::resolve(
    std::string_view className, std::string_view methodName, std::string_view descriptor,
    const MethodSignature& signature) {
    // All three parts must match exactly, so overloads that differ only in descriptor need an
    // answer each.
    const auto it = _answers.find(Key(className, methodName, descriptor));
    if (it == _answers.end()) {
        return nullptr;
    }
    Call call{std::string(className), std::string(methodName), std::string(descriptor), {}};
    return std::make_unique<Handle>(*this, std::move(call), it->second, signature.result);
}

}  // namespace ct
