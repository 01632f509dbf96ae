#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ct {

// One value crossing the Java bridge, an argument or a result. Texts are UTF-8 here; a backend
// that talks to a JVM converts them.
class JavaValue {
  public:
    enum class Type { Void, Boolean, Int, Long, Float, Double, String };

    JavaValue() = default;  // void
    JavaValue(bool value) : _value(value) {}
    JavaValue(int32_t value) : _value(value) {}
    JavaValue(int64_t value) : _value(value) {}
    JavaValue(float value) : _value(value) {}
    JavaValue(double value) : _value(value) {}
    JavaValue(std::string value) : _value(std::move(value)) {}
    JavaValue(std::string_view value) : _value(std::string(value)) {}
    JavaValue(const char* value) : _value(std::string(value)) {}

    [[nodiscard]] Type getType() const { return static_cast<Type>(_value.index()); }
    // Each getter answers the zero value of its kind when the value holds another kind.
    [[nodiscard]] bool getBool() const;
    [[nodiscard]] int32_t getInt() const;
    [[nodiscard]] int64_t getLong() const;
    [[nodiscard]] float getFloat() const;
    [[nodiscard]] double getDouble() const;
    [[nodiscard]] const std::string& getString() const;
    // For logs and recorders: true, 3, 1.5, "text" (quoted, with \" and \\ escaped).
    [[nodiscard]] std::string toString() const;

    bool operator==(const JavaValue& other) const = default;

  private:
    std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string> _value;
};

[[nodiscard]] const char* toString(JavaValue::Type type);

// A JNI method descriptor such as "(ZLjava/lang/String;)F", limited to the kinds that can cross:
// Z, I, J, F, D and java.lang.String as parameters, and those or V as the result.
struct MethodSignature {
    std::vector<JavaValue::Type> parameters;
    JavaValue::Type result = JavaValue::Type::Void;

    // Empty (with the reason in `error`, when given) for a malformed or unsupported descriptor.
    [[nodiscard]] static std::optional<MethodSignature> parse(std::string_view descriptor,
                                                              std::string* error = nullptr);
};

// What a backend resolved: one static method, callable on the thread that looked it up, for as
// long as the handle lives (a JNI handle holds the class reference and releases it when destroyed).
class StaticMethodHandle {
  public:
    virtual ~StaticMethodHandle() = default;
    // Arguments match the signature (checked before). Answers the result (void for V), or nothing
    // when the call failed, for example when the Java method threw.
    virtual std::optional<JavaValue> invoke(std::span<const JavaValue> arguments) = 0;
};

// A Java side: real JNI, the desktop implementation of the bridge contract, or a recorder.
// The destructor of an installed backend uninstalls it.
class StaticMethodBackend {
  public:
    StaticMethodBackend() = default;
    StaticMethodBackend(const StaticMethodBackend&) = delete;
    StaticMethodBackend& operator=(const StaticMethodBackend&) = delete;
    virtual ~StaticMethodBackend();

    // Null when the class or the method with this exact signature is not there.
    virtual std::unique_ptr<StaticMethodHandle> resolve(std::string_view className,
                                                        std::string_view methodName,
                                                        std::string_view descriptor,
                                                        const MethodSignature& signature) = 0;
};

// The result of a lookup: one static method of one class, callable with arguments that match its
// signature. Move-only; call it on the thread that found it.
class StaticMethod {
  public:
    StaticMethod(std::string className, std::string methodName, std::string descriptor,
                 MethodSignature signature, std::unique_ptr<StaticMethodHandle> handle);
    StaticMethod(StaticMethod&&) noexcept;
    StaticMethod& operator=(StaticMethod&&) noexcept;
    ~StaticMethod();

    [[nodiscard]] const std::string& getClassName() const { return _className; }
    [[nodiscard]] const std::string& getMethodName() const { return _methodName; }
    [[nodiscard]] const std::string& getDescriptor() const { return _descriptor; }
    [[nodiscard]] const MethodSignature& getSignature() const { return _signature; }

    // Calls the method. Arguments that do not match the signature are an error: logged, and the
    // method is not called. Answers the result, or nothing when the call did not happen or failed.
    std::optional<JavaValue> call(std::span<const JavaValue> arguments);
    std::optional<JavaValue> call(std::initializer_list<JavaValue> arguments = {}) {
        return call(std::span<const JavaValue>(arguments.begin(), arguments.size()));
    }
    // A float method's result, or `fallback` when the call failed.
    float callFloat(float fallback, std::initializer_list<JavaValue> arguments = {});

  private:
    std::string _className;
    std::string _methodName;
    std::string _descriptor;
    MethodSignature _signature;
    std::unique_ptr<StaticMethodHandle> _handle;
};

// The seam between the module and the Java side. Class names are JNI binary names with slashes
// ("app/chronotap/JniBriage"). Nothing is cached: every find resolves anew.
class StaticMethodLookup {
  public:
    // Resolves (class, method, JNI signature). Empty when no backend is installed, the backend
    // lacks the class or the method, or the signature cannot be parsed (logged: a programming
    // error, not a missing method).
    [[nodiscard]] static std::optional<StaticMethod> find(std::string_view className,
                                                          std::string_view methodName,
                                                          std::string_view descriptor);

    // The Java side the module talks to; null means none answers. Not owned. Answers the
    // previous backend.
    static StaticMethodBackend* setBackend(StaticMethodBackend* backend);
    [[nodiscard]] static StaticMethodBackend* getBackend();

    // Native methods the module offers its Java class. A JVM finds them by their exported names;
    // backends without one call them through this table, as the Java side would. Only "()V"
    // methods are supported; registering a name again replaces the function.
    static void registerNativeMethod(std::string_view className, std::string_view methodName,
                                     std::string_view descriptor, std::function<void()> function);
    [[nodiscard]] static bool hasNativeMethod(std::string_view className,
                                              std::string_view methodName,
                                              std::string_view descriptor);
    // Runs the registered native on this thread; false (and a log line) when none is registered.
    static bool callNativeMethod(std::string_view className, std::string_view methodName,
                                 std::string_view descriptor);
    // Sees every native called through the table, just before it runs: the seam a recorder
    // listens at. One observer; an empty function removes it.
    using NativeCallObserver =
        std::function<void(std::string_view className, std::string_view methodName)>;
    static void setNativeCallObserver(NativeCallObserver observer);
};

}  // namespace ct
