#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "ct/platform/static_method_lookup.h"

namespace ct {

// A Java side for tests and the automation driver: it answers the methods it was told about,
// records every call with its arguments in order, and calls the module's natives (CallFun,
// AddItem...) only when its owner says so, on the owner's thread.
//
//     RecordingStaticMethodBackend java;
//     java.answer("app/chronotap/JniBriage", "getScale", "()F", 2.0f);
//     java.install();
//     ... game code calls getScale() ...
//     java.getCalls()[0].toString() == "getScale()"
//     java.callNative("app/chronotap/JniBriage", "CallFun");
class RecordingStaticMethodBackend : public StaticMethodBackend {
  public:
    struct Call {
        std::string className;
        std::string methodName;
        std::string descriptor;
        std::vector<JavaValue> arguments;

        // `messageBoxC("Title", "", "Confirm", "Confirm")`: the method and its arguments.
        [[nodiscard]] std::string toString() const;
    };
    // Computes a method's result from its arguments.
    using Answer = std::function<JavaValue(std::span<const JavaValue>)>;

    RecordingStaticMethodBackend() = default;
    // Uninstalls itself when it is the installed backend.
    ~RecordingStaticMethodBackend() override = default;

    // Makes this the Java side the module talks to; answers the previous one.
    StaticMethodBackend* install() { return StaticMethodLookup::setBackend(this); }

    // The method exists and answers `result` (void for V methods; the zero value of the
    // result's kind when `result` is void but the method returns something). Again replaces it.
    void answer(std::string_view className, std::string_view methodName,
                std::string_view descriptor, JavaValue result = {});
    void answer(std::string_view className, std::string_view methodName,
                std::string_view descriptor, Answer answer);
    // The method is gone again (lookups fail, as without the Java class).
    void forget(std::string_view className, std::string_view methodName,
                std::string_view descriptor);
    void forgetAll();

    // Runs after each recorded call, for owners that react at once (a driver's auto-confirm).
    void setOnCall(std::function<void(const Call&)> onCall) { _onCall = std::move(onCall); }

    [[nodiscard]] const std::vector<Call>& getCalls() const { return _calls; }
    // The calls of one method, in order.
    [[nodiscard]] std::vector<Call> getCalls(std::string_view methodName) const;
    void clearCalls() { _calls.clear(); }

    // Calls a native the module registered, as the Java side would (a "()V" native, so
    // "CallFun" or "AddItem"); false when the module registered none by that name.
    bool callNative(std::string_view className, std::string_view methodName);

    std::unique_ptr<StaticMethodHandle> resolve(std::string_view className,
                                                std::string_view methodName,
                                                std::string_view descriptor,
                                                const MethodSignature& signature) override;

  private:
    using Key = std::tuple<std::string, std::string, std::string>;
    class Handle;

    std::map<Key, Answer, std::less<>> _answers;
    std::vector<Call> _calls;
    std::function<void(const Call&)> _onCall;
};

}  // namespace ct
