/*
 * Links C++ with static methods named by class, method and JNI descriptor, in both directions.
 * Outward, find parses the descriptor, asks the installed backend to resolve the method and wraps
 * the handle in a StaticMethod, whose call checks arguments and result against the parsed
 * signature. Inward, functions registered under the same kind of name are kept in one
 * mutex-guarded table and run by callNativeMethod. Failures come back as an empty optional or
 * false, and type, descriptor and registration errors are also logged.
 */
#include "ct/platform/static_method_lookup.h"

#include <atomic>
#include <map>
#include <mutex>
#include <tuple>

#include "ct/base/log.h"
#include "ct/base/text.h"

namespace ct {
namespace {

// Borrowed, not owned: nothing here deletes the backend. It is atomic because it is read and
// swapped without a lock.
std::atomic<StaticMethodBackend*> gBackend{nullptr};

struct NativeKey {
    std::string className;
    std::string methodName;
    std::string descriptor;
    // Written out: libc++ 13 (the web build) compares no strings with <=>.
    bool operator<(const NativeKey& other) const {
        // The descriptor is part of the order, so overloads of one method name are separate
        // entries.
        return std::tie(className, methodName, descriptor) <
               std::tie(other.className, other.methodName, other.descriptor);
    }
};

// The mutex guards both the map and the observer; take it for any access to either.
struct NativeTable {
    std::mutex mutex;
    std::map<NativeKey, std::function<void()>> methods;
    StaticMethodLookup::NativeCallObserver observer;
};

// Function-local: natives register from static initialisers of the game's files.
NativeTable& natives() {
    static NativeTable table;
    return table;
}

NativeKey keyOf(std::string_view className, std::string_view methodName,
                std::string_view descriptor) {
    return {std::string(className), std::string(methodName), std::string(descriptor)};
}

std::string describe(std::string_view className, std::string_view methodName,
                     std::string_view descriptor) {
    // "Game", "start" and "()V" give "Game.start()V"; used for log messages only.
    std::string text(className);
    text += '.';
    text += methodName;
    text += descriptor;
    return text;
}

// One field type at `pos`; advances past it.
std::optional<JavaValue::Type> parseFieldType(std::string_view descriptor, size_t& pos,
                                              std::string* error) {
    auto fail = [&](const std::string& what) -> std::optional<JavaValue::Type> {
        if (error) {
            *error = what;
        }
        return std::nullopt;
    };
    // Reached for "()", for example: the caller has stepped past ')' and looks for a result type
    // that is not there.
    if (pos >= descriptor.size()) {
        return fail("unexpected end");
    }
    const char c = descriptor[pos];
    switch (c) {
        case 'Z':
            ++pos;
            return JavaValue::Type::Boolean;
        case 'I':
            ++pos;
            return JavaValue::Type::Int;
        case 'J':
            ++pos;
            return JavaValue::Type::Long;
        case 'F':
            ++pos;
            return JavaValue::Type::Float;
        case 'D':
            ++pos;
            return JavaValue::Type::Double;
        case 'L': {
            // In "(Ljava/lang/String;)V" with pos 1, the ';' is at 18, the name between is
            // "java/lang/String", and pos moves to 19, the ')'. On failure pos stays where it was.
            const size_t end = descriptor.find(';', pos);
            if (end == std::string_view::npos) {
                return fail("class type without ';'");
            }
            const std::string_view name = descriptor.substr(pos + 1, end - pos - 1);
            if (name != "java/lang/String") {
                return fail("unsupported class type " + std::string(name));
            }
            pos = end + 1;
            return JavaValue::Type::String;
        }
        // Valid in JNI but with no matching JavaValue type, so they get their own message. A 'V'
        // among the parameters falls to the default case, since void is accepted only as a result.
        case 'B':
        case 'C':
        case 'S':
        case '[':
            return fail(std::string("unsupported type '") + c + "'");
        default:
            return fail(std::string("unknown type '") + c + "'");
    }
}

}  // namespace

// ---- JavaValue ---------------------------------------------------------------------------------

bool JavaValue::getBool() const {
    // The getters do not convert: a value of another type reads as false, zero or an empty string.
    // getInt on a Long holding 5 gives 0, so check getType first where the difference matters.
    const bool* value = std::get_if<bool>(&_value);
    return value ? *value : false;
}

int32_t JavaValue::getInt() const {
    const int32_t* value = std::get_if<int32_t>(&_value);
    return value ? *value : 0;
}

int64_t JavaValue::getLong() const {
    const int64_t* value = std::get_if<int64_t>(&_value);
    return value ? *value : 0;
}

float JavaValue::getFloat() const {
    const float* value = std::get_if<float>(&_value);
    return value ? *value : 0.0f;
}

double JavaValue::getDouble() const {
    const double* value = std::get_if<double>(&_value);
    return value ? *value : 0.0;
}

const std::string& JavaValue::getString() const {
    // The getter returns a reference, so the fallback must outlive the call.
    static const std::string empty;
    const std::string* value = std::get_if<std::string>(&_value);
    return value ? *value : empty;
}

std::string JavaValue::toString() const {
    switch (getType()) {
        case Type::Void:
            return "void";
        case Type::Boolean:
            return getBool() ? "true" : "false";
        case Type::Int:
            return std::to_string(getInt());
        case Type::Long:
            return std::to_string(getLong());
        case Type::Float:
        case Type::Double: {
            char buffer[64];
            // A float is formatted as a float; widened to double first, 0.1f would become
            // 0.100000001490116...
            const auto result = getType() == Type::Float
                                    ? floatToChars(buffer, buffer + sizeof buffer, getFloat())
                                    : floatToChars(buffer, buffer + sizeof buffer, getDouble());
            // The characters have no terminating zero; result.ptr marks their end.
            return std::string(buffer, result.ptr);
        }
        case Type::String: {
            std::string text = "\"";
            for (char c : getString()) {
                // Quotes and backslashes are escaped so that the closing quote stays unambiguous:
                // a"b is written as "a\"b". Other characters, line breaks included, go through
                // unchanged.
                if (c == '"' || c == '\\') {
                    text += '\\';
                }
                text += c;
            }
            text += '"';
            return text;
        }
    }
    return "?";
}

const char* toString(JavaValue::Type type) {
    switch (type) {
        case JavaValue::Type::Void:
            return "void";
        case JavaValue::Type::Boolean:
            return "boolean";
        case JavaValue::Type::Int:
            return "int";
        case JavaValue::Type::Long:
            return "long";
        case JavaValue::Type::Float:
            return "float";
        case JavaValue::Type::Double:
            return "double";
        case JavaValue::Type::String:
            return "String";
    }
    return "?";
}

// ---- MethodSignature ---------------------------------------------------------------------------

std::optional<MethodSignature> MethodSignature::parse(std::string_view descriptor,
                                                      std::string* error) {
    auto fail = [&](const std::string& what) -> std::optional<MethodSignature> {
        if (error) {
            *error = what;
        }
        return std::nullopt;
    };
    if (descriptor.empty() || descriptor[0] != '(') {
        return fail("a method descriptor starts with '('");
    }
    MethodSignature signature;
    size_t pos = 1;
    // For "(IF)V" the loop reads Int and Float and stops with pos 3 at ')'; the result is then
    // read at 4, and pos ends at 5, the full length.
    while (pos < descriptor.size() && descriptor[pos] != ')') {
        const auto type = parseFieldType(descriptor, pos, error);
        if (!type) {
            // parseFieldType has already filled in the error, so `fail` is not used here.
            return std::nullopt;
        }
        signature.parameters.push_back(*type);
    }
    if (pos >= descriptor.size()) {
        return fail("no ')' after the parameters");
    }
    ++pos;
    if (pos < descriptor.size() && descriptor[pos] == 'V') {
        ++pos;
        signature.result = JavaValue::Type::Void;
    } else {
        const auto type = parseFieldType(descriptor, pos, error);
        if (!type) {
            return std::nullopt;
        }
        signature.result = *type;
    }
    // The whole text must be used up: "()VI" stops at 3 of 4 characters and is refused.
    if (pos != descriptor.size()) {
        return fail("characters after the result type");
    }
    return signature;
}

// ---- StaticMethodBackend -----------------------------------------------------------------------

StaticMethodBackend::~StaticMethodBackend() {
    // Clears the global pointer only if it still names this object, so destroying a backend that
    // was replaced earlier leaves its successor installed. A local copy is needed because a failed
    // exchange writes the current value into it.
    StaticMethodBackend* self = this;
    gBackend.compare_exchange_strong(self, nullptr);
}

// ---- StaticMethod ------------------------------------------------------------------------------

StaticMethod::StaticMethod(std::string className, std::string methodName, std::string descriptor,
                           MethodSignature signature, std::unique_ptr<StaticMethodHandle> handle)
    : _className(std::move(className)),
      _methodName(std::move(methodName)),
      _descriptor(std::move(descriptor)),
      _signature(std::move(signature)),
      _handle(std::move(handle)) {}

StaticMethod::StaticMethod(StaticMethod&&) noexcept = default;
StaticMethod& StaticMethod::operator=(StaticMethod&&) noexcept = default;
StaticMethod::~StaticMethod() = default;

std::optional<JavaValue> StaticMethod::call(std::span<const JavaValue> arguments) {
    // The handle is gone once this object has been moved from; calling it then answers nothing.
    if (!_handle) {
        return std::nullopt;
    }
    // Types must match exactly, with no widening: an Int passed for an F parameter is refused. A
    // wrong count makes the loop stop before its first index, so neither list is read past its
    // end.
    bool matches = arguments.size() == _signature.parameters.size();
    for (size_t i = 0; matches && i < arguments.size(); ++i) {
        matches = arguments[i].getType() == _signature.parameters[i];
    }
    if (!matches) {
        std::string given;
        for (const JavaValue& argument : arguments) {
            given += given.empty() ? "" : ", ";
            given += ct::toString(argument.getType());
        }
        logLevel(LogLevel::Error, "static method %s called with (%s): arguments do not match",
                 describe(_className, _methodName, _descriptor).c_str(), given.c_str());
        return std::nullopt;
    }
    // An empty answer from the handle is passed on as it is, without a log line from here.
    std::optional<JavaValue> result = _handle->invoke(arguments);
    // A result of the wrong type is dropped, since the getters would quietly read it as zero or
    // empty. The method has already run by then, so its effects remain.
    if (result && result->getType() != _signature.result) {
        logLevel(LogLevel::Error, "static method %s answered a %s",
                 describe(_className, _methodName, _descriptor).c_str(),
                 ct::toString(result->getType()));
        return std::nullopt;
    }
    return result;
}

float StaticMethod::callFloat(float fallback, std::initializer_list<JavaValue> arguments) {
    const std::optional<JavaValue> result = call(arguments);
    // The fallback covers a missing handle, refused arguments, an empty answer and a method whose
    // result is not a Float; a Double result is not narrowed.
    return result && result->getType() == JavaValue::Type::Float ? result->getFloat() : fallback;
}

// ---- StaticMethodLookup ------------------------------------------------------------------------

std::optional<StaticMethod> StaticMethodLookup::find(std::string_view className,
                                                     std::string_view methodName,
                                                     std::string_view descriptor) {
    std::string error;
    // Parsed before the backend is looked up, so a malformed descriptor is logged even when no
    // backend is installed.
    std::optional<MethodSignature> signature = MethodSignature::parse(descriptor, &error);
    if (!signature) {
        logLevel(LogLevel::Error, "static method %s: bad JNI signature: %s",
                 describe(className, methodName, descriptor).c_str(), error.c_str());
        return std::nullopt;
    }
    StaticMethodBackend* backend = gBackend.load();
    // Having no backend gives the same answer as an unresolved method, and neither is logged here.
    if (!backend) {
        return std::nullopt;
    }
    std::unique_ptr<StaticMethodHandle> handle =
        backend->resolve(className, methodName, descriptor, *signature);
    if (!handle) {
        return std::nullopt;
    }
    // The names are copied because the views belong to the caller, while call needs them later for
    // its messages. The signature is moved only now, after resolve has read it.
    return StaticMethod(std::string(className), std::string(methodName), std::string(descriptor),
                        std::move(*signature), std::move(handle));
}

StaticMethodBackend* StaticMethodLookup::setBackend(StaticMethodBackend* backend) {
    // Answers the previous backend, so a caller can put it back later; null uninstalls the current
    // one.
    return gBackend.exchange(backend);
}

StaticMethodBackend* StaticMethodLookup::getBackend() {
    return gBackend.load();
}

void StaticMethodLookup::registerNativeMethod(std::string_view className,
                                              std::string_view methodName,
                                              std::string_view descriptor,
                                              std::function<void()> function) {
    // A stored function takes no arguments and returns nothing, so no other descriptor could be
    // honoured. The refused function is not kept.
    if (descriptor != "()V") {
        logLevel(LogLevel::Error, "native method %s: only ()V natives can be registered",
                 describe(className, methodName, descriptor).c_str());
        return;
    }
    NativeTable& table = natives();
    std::lock_guard lock(table.mutex);
    // Registering the same three names again replaces the earlier function.
    table.methods[keyOf(className, methodName, descriptor)] = std::move(function);
}

bool StaticMethodLookup::hasNativeMethod(std::string_view className, std::string_view methodName,
                                         std::string_view descriptor) {
    NativeTable& table = natives();
    std::lock_guard lock(table.mutex);
    const auto it = table.methods.find(keyOf(className, methodName, descriptor));
    // An entry holding an empty function counts as not registered, in agreement with
    // callNativeMethod.
    return it != table.methods.end() && it->second;
}

bool StaticMethodLookup::callNativeMethod(std::string_view className, std::string_view methodName,
                                          std::string_view descriptor) {
    std::function<void()> function;
    StaticMethodLookup::NativeCallObserver observer;
    {
        // The lock ends with this inner block, before the observer or the native runs. std::mutex
        // is not recursive, so either of them calling back into this table under the lock would
        // deadlock.
        NativeTable& table = natives();
        std::lock_guard lock(table.mutex);
        const auto it = table.methods.find(keyOf(className, methodName, descriptor));
        if (it != table.methods.end()) {
            function = it->second;  // a copy: the native may register natives itself
        }
        observer = table.observer;
    }
    if (!function) {
        logLevel(LogLevel::Error, "native method %s is not registered",
                 describe(className, methodName, descriptor).c_str());
        return false;
    }
    // Told before the native runs, and only about calls that found a function.
    if (observer) {
        observer(className, methodName);
    }
    function();
    return true;
}

void StaticMethodLookup::setNativeCallObserver(NativeCallObserver observer) {
    NativeTable& table = natives();
    std::lock_guard lock(table.mutex);
    // An empty observer turns the reports off. A call that has already copied the old one still
    // reports to it.
    table.observer = std::move(observer);
}

}  // namespace ct
