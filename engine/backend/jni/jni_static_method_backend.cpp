/*
 * Finds a static Java method and calls it with converted arguments. resolve gets the calling
 * thread's environment, looks up class and method and hands them to a handle; the handle's invoke
 * fills a jvalue array, picks the JNI call by the result type and gives an empty result if Java
 * threw. The handle keeps the environment and a local class reference, both tied to one thread, so
 * it must be used and destroyed on the thread that resolved it.
 */
#include "ct/jni/jni_static_method_backend.h"

#include <string>
#include <vector>

#include "ct/base/log.h"
#include "ct/jni/jni_attach.h"
#include "ct/jni/jni_strings.h"

namespace ct {
namespace {

// A thread this backend attached is detached again when it ends: a JVM may abort when an
// attached native thread exits (Android's does), and it keeps a Java thread for it until then.
struct AttachedThread {
    // Set by getEnv once it has attached the thread. A thread the JVM already knew leaves it null,
    // so the destructor does not detach a thread that Java or other code owns.
    JavaVM* vm = nullptr;
    AttachedThread() = default;
    AttachedThread(const AttachedThread&) = delete;
    AttachedThread& operator=(const AttachedThread&) = delete;
    ~AttachedThread() {
        if (vm) {
            vm->DetachCurrentThread();
        }
    }
};
thread_local AttachedThread tAttached;

// True (and the exception described and cleared) when the last JNI call threw.
bool clearException(JNIEnv* env, const char* what, std::string_view className,
                    std::string_view methodName) {
    if (!env->ExceptionCheck()) {
        return false;
    }
    // The throwable is fetched before the clear, which would otherwise lose it, and the clear
    // comes before the lookups below because JNI forbids most calls while an exception is pending.
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string text = "(no description)";
    if (jclass throwableClass = env->FindClass("java/lang/Throwable")) {
        jmethodID toString = env->GetMethodID(throwableClass, "toString", "()Ljava/lang/String;");
        auto description =
            toString ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
        // A failed toString lookup or a toString that itself throws leaves a second exception
        // pending. It is cleared too, and the placeholder text is logged.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (description) {
            text = jni::javaStringText(env, description);
        }
        if (description) {
            env->DeleteLocalRef(description);
        }
        env->DeleteLocalRef(throwableClass);
    } else {
        env->ExceptionClear();
    }
    env->DeleteLocalRef(thrown);
    // The names are views with no promised terminator, so each is printed with an explicit length.
    logLevel(LogLevel::Warning, "JNI %s %.*s.%.*s: %s", what, static_cast<int>(className.size()),
             className.data(), static_cast<int>(methodName.size()), methodName.data(),
             text.c_str());
    return true;
}

class JniHandle : public StaticMethodHandle {
  public:
    JniHandle(JNIEnv* env, jclass cls, jmethodID method, MethodSignature signature,
              std::string className, std::string methodName)
        : _env(env),
          _class(cls),
          _method(method),
          _signature(std::move(signature)),
          _className(std::move(className)),
          _methodName(std::move(methodName)) {}
    ~JniHandle() override { _env->DeleteLocalRef(_class); }

    std::optional<JavaValue> invoke(std::span<const JavaValue> arguments) override {
        std::vector<jvalue> values(arguments.size());
        std::vector<jobject> locals;
        locals.reserve(arguments.size());
        // Turns false when an argument cannot be passed. The loop then stops and the Java method
        // is not called, but strings already created are still released and the result stays
        // empty.
        bool ready = true;
        for (size_t i = 0; i < arguments.size() && ready; ++i) {
            const JavaValue& argument = arguments[i];
            switch (argument.getType()) {
                case JavaValue::Type::Boolean:
                    values[i].z = argument.getBool() ? JNI_TRUE : JNI_FALSE;
                    break;
                case JavaValue::Type::Int:
                    values[i].i = argument.getInt();
                    break;
                case JavaValue::Type::Long:
                    values[i].j = argument.getLong();
                    break;
                case JavaValue::Type::Float:
                    values[i].f = argument.getFloat();
                    break;
                case JavaValue::Type::Double:
                    values[i].d = argument.getDouble();
                    break;
                case JavaValue::Type::String: {
                    jstring text = jni::newJavaString(_env, argument.getString());
                    if (!text || clearException(_env, "string for", _className, _methodName)) {
                        ready = false;
                        break;
                    }
                    locals.push_back(text);
                    values[i].l = text;
                    break;
                }
                // There is no jvalue member for void, so such an argument refuses the whole call.
                case JavaValue::Type::Void:
                    ready = false;
                    break;
            }
        }
        std::optional<JavaValue> result;
        if (ready) {
            result = call(values.data());
        }
        // Local references otherwise last until native code returns to Java or the thread
        // detaches. A native loop making many calls would pile them up.
        for (jobject local : locals) {
            _env->DeleteLocalRef(local);
        }
        return result;
    }

  private:
    std::optional<JavaValue> call(const jvalue* values) {
        // A void method leaves this default value in place, so a successful void call still
        // returns a filled optional, distinct from the empty one that means an exception.
        JavaValue result;
        switch (_signature.result) {
            case JavaValue::Type::Void:
                _env->CallStaticVoidMethodA(_class, _method, values);
                break;
            case JavaValue::Type::Boolean:
                result = _env->CallStaticBooleanMethodA(_class, _method, values) != JNI_FALSE;
                break;
            case JavaValue::Type::Int:
                result = static_cast<int32_t>(_env->CallStaticIntMethodA(_class, _method, values));
                break;
            case JavaValue::Type::Long:
                result = static_cast<int64_t>(_env->CallStaticLongMethodA(_class, _method, values));
                break;
            case JavaValue::Type::Float:
                result = static_cast<float>(_env->CallStaticFloatMethodA(_class, _method, values));
                break;
            case JavaValue::Type::Double:
                result =
                    static_cast<double>(_env->CallStaticDoubleMethodA(_class, _method, values));
                break;
            case JavaValue::Type::String: {
                auto text =
                    static_cast<jstring>(_env->CallStaticObjectMethodA(_class, _method, values));
                // Reading the string makes further JNI calls, which are not allowed with an
                // exception pending. A null Java string becomes an empty one, so callers cannot
                // tell the two apart.
                if (!_env->ExceptionCheck()) {
                    result = text ? jni::javaStringText(_env, text) : std::string();
                }
                if (text) {
                    _env->DeleteLocalRef(text);
                }
                break;
            }
        }
        // A Java exception does not unwind native code; it stays pending while the JNI function
        // returns a meaningless value. This check therefore follows every kind of call and
        // discards that value.
        if (clearException(_env, "exception from", _className, _methodName)) {
            return std::nullopt;
        }
        return result;
    }

    JNIEnv* _env;
    jclass _class;  // a local reference, released with the handle
    // Not a reference, so there is nothing to release. It stays valid while the class is loaded,
    // which holding _class ensures.
    jmethodID _method;
    MethodSignature _signature;
    std::string _className;
    std::string _methodName;
};

}  // namespace

JNIEnv* JniStaticMethodBackend::getEnv() const {
    if (!_vm) {
        return nullptr;
    }
    void* env = nullptr;
    // Three outcomes: the thread is known and its environment is returned, it is detached and gets
    // attached below, or the JVM does not support the requested version and the answer is null.
    const jint status = _vm->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_OK) {
        return static_cast<JNIEnv*>(env);
    }
    if (status != JNI_EDETACHED) {
        return nullptr;
    }
    // Daemon: an attached engine thread must not keep the JVM from exiting.
    static char threadName[] = "chronotap native";
    JavaVMAttachArgs args{JNI_VERSION_1_6, threadName, nullptr};
    JNIEnv* attached = nullptr;
    if (jni::attachCurrentThreadAsDaemon(_vm, &attached, &args) != JNI_OK) {
        logLevel(LogLevel::Warning, "JNI: this thread could not be attached to the JVM");
        return nullptr;
    }
    // Set only after a successful attach; from here on, the end of this thread triggers the
    // detach.
    tAttached.vm = _vm;
    return attached;
}

// The class name goes to FindClass unchanged, so it needs the slash form, such as
// java/lang/String. The descriptor selects the Java method while signature.result selects the JNI
// call function, so the two must describe the same method.
std::unique_ptr<StaticMethodHandle> JniStaticMethodBackend::resolve(
    std::string_view className, std::string_view methodName, std::string_view descriptor,
    const MethodSignature& signature) {
    JNIEnv* env = getEnv();
    if (!env) {
        return nullptr;
    }
    // JNI takes zero-terminated strings, which a view does not guarantee, hence the copies.
    const std::string classText(className);
    const std::string methodText(methodName);
    const std::string descriptorText(descriptor);
    jclass cls = env->FindClass(classText.c_str());
    if (!cls || env->ExceptionCheck()) {
        // A missing class or method is an answer, not an error: the bridge falls back quietly.
        env->ExceptionClear();
        return nullptr;
    }
    jmethodID method = env->GetStaticMethodID(cls, methodText.c_str(), descriptorText.c_str());
    if (!method || env->ExceptionCheck()) {
        env->ExceptionClear();
        // No handle owns the class reference yet, so this path has to release it. After the return
        // below, the handle's destructor does.
        env->DeleteLocalRef(cls);
        return nullptr;
    }
    return std::make_unique<JniHandle>(env, cls, method, signature, classText, methodText);
}

}  // namespace ct
