// The static-method lookup seam and its recording backend, independent of the game's contract.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "ct/headless/recording_static_method_backend.h"
#include "ct/platform/static_method_lookup.h"
#include "support/engine_fixture.h"

namespace {

using ct::JavaValue;
using ct::MethodSignature;
using ct::RecordingStaticMethodBackend;
using ct::StaticMethodLookup;
using Type = JavaValue::Type;

// Pairs a descriptor with the parameter kinds, in order, and the result kind that parsing it must
// give.
struct SignatureCase {
    const char* descriptor;
    std::vector<Type> parameters;
    Type result;
};

TEST(MethodSignatureTest, ParsesTheKindsThatCanCross) {
    // Primitive codes follow one another without separators, so IJFD is four parameters, while a
    // class name runs from L to its semicolon, which is how a Z can sit between two strings in the
    // last row.
    const SignatureCase cases[] = {
        {"()V", {}, Type::Void},
        {"()F", {}, Type::Float},
        {"(Z)V", {Type::Boolean}, Type::Void},
        {"(IJFD)Ljava/lang/String;",
         {Type::Int, Type::Long, Type::Float, Type::Double},
         Type::String},
        {"(Ljava/lang/String;ZLjava/lang/String;)D",
         {Type::String, Type::Boolean, Type::String},
         Type::Double},
    };
    for (const SignatureCase& c : cases) {
        SCOPED_TRACE(c.descriptor);
        const std::optional<MethodSignature> signature = MethodSignature::parse(c.descriptor);
        // The lines after it dereference the optional, so a failed parse has to leave the test
        // here.
        ASSERT_TRUE(signature);
        EXPECT_EQ(signature->parameters, c.parameters);
        EXPECT_EQ(signature->result, c.result);
    }
}

TEST(MethodSignatureTest, RejectsMalformedAndUnsupportedDescriptors) {
    // The rows break different rules: missing parentheses, a missing or doubled result, void as a
    // parameter, a class name without its semicolon, and kinds that do not cross, such as other
    // objects, arrays, bytes and chars.
    for (const char* descriptor : {"", "V", "(", "()", "(Z", "()VV", "(V)V", "(Ljava/lang/String)V",
                                   "(Ljava/lang/Object;)V", "([I)V", "(B)V", "()C", "(Q)V"}) {
        SCOPED_TRACE(descriptor);
        std::string error;
        EXPECT_FALSE(MethodSignature::parse(descriptor, &error));
        // A rejection must also give a reason, even for the empty descriptor.
        EXPECT_FALSE(error.empty());
    }
}

TEST(JavaValueTest, TextsForRecordsQuoteAndEscape) {
    EXPECT_EQ(JavaValue().toString(), "void");
    EXPECT_EQ(JavaValue(true).toString(), "true");
    EXPECT_EQ(JavaValue(-3).toString(), "-3");
    EXPECT_EQ(JavaValue(1.5f).toString(), "1.5");
    // Quotes and backslashes inside the text each gain a backslash, and the whole is wrapped in
    // quotes.
    EXPECT_EQ(JavaValue(R"(say "hi" \o/)").toString(), R"("say \"hi\" \\o/")");
    EXPECT_EQ(JavaValue(2.0f).getInt(), 0) << "another kind reads as zero";
}

class LookupTest : public ::testing::Test {
  protected:
    // The installed backend is static state shared by all tests, so it is cleared before the
    // fixture's own recorder goes away.
    void TearDown() override { StaticMethodLookup::setBackend(nullptr); }
    RecordingStaticMethodBackend java;
    ct::test::LogCapture log;
};

TEST_F(LookupTest, FindsOnlyWhatTheInstalledBackendAnswers) {
    java.answer("a/B", "twice", "(I)I",
                [](std::span<const JavaValue> args) { return JavaValue(args[0].getInt() * 2); });
    // Giving the recorder an answer is not enough, because find() asks the installed backend.
    EXPECT_FALSE(StaticMethodLookup::find("a/B", "twice", "(I)I")) << "not installed yet";
    EXPECT_EQ(java.install(), nullptr);
    EXPECT_EQ(StaticMethodLookup::getBackend(), &java);

    std::optional<ct::StaticMethod> method = StaticMethodLookup::find("a/B", "twice", "(I)I");
    ASSERT_TRUE(method);
    EXPECT_EQ(method->call({21}), JavaValue(42));
    // The lookup matches on the signature and the class as well as the name: J instead of I, or
    // a/C instead of a/B, finds nothing.
    EXPECT_FALSE(StaticMethodLookup::find("a/B", "twice", "(J)I"));
    EXPECT_FALSE(StaticMethodLookup::find("a/C", "twice", "(I)I"));
    EXPECT_FALSE(log.contains("twice")) << "a missing method is not an error";
}

TEST_F(LookupTest, ABadSignatureIsLoggedAndNeverReachesTheBackend) {
    java.install();
    EXPECT_FALSE(StaticMethodLookup::find("a/B", "m", "(Ljava/util/List;)V"));
    EXPECT_TRUE(log.contains("a/B.m(Ljava/util/List;)V: bad JNI signature"));
}

TEST_F(LookupTest, ArgumentsThatDoNotMatchAreRefusedBeforeTheCall) {
    java.answer("a/B", "show", "(Z)V");
    java.install();
    std::optional<ct::StaticMethod> method = StaticMethodLookup::find("a/B", "show", "(Z)V");
    ASSERT_TRUE(method);
    // An int is not converted to the boolean the signature wants, and an empty list is one
    // argument short. Both calls test false and leave no record.
    EXPECT_FALSE(method->call({1}));
    EXPECT_FALSE(method->call({}));
    EXPECT_TRUE(java.getCalls().empty());
    EXPECT_TRUE(log.contains("a/B.show(Z)V called with (int): arguments do not match"));
    // A void call that went through equals a void JavaValue, which keeps it apart from a refused
    // one.
    EXPECT_EQ(method->call({true}), JavaValue());
    EXPECT_EQ(java.getCalls().size(), 1u);
}

TEST_F(LookupTest, AnAnswerOfTheWrongKindBecomesTheZeroOfTheResult) {
    java.answer("a/B", "scale", "()F");
    java.answer("a/B", "name", "()Ljava/lang/String;", JavaValue(7));
    java.install();
    // The method has no float to give, so the result is 0 and not the 1.0 passed in.
    EXPECT_EQ(StaticMethodLookup::find("a/B", "scale", "()F")->callFloat(1.0f), 0.0f);
    // The integer 7 does not fit a String result and becomes the empty string, not "7".
    EXPECT_EQ(StaticMethodLookup::find("a/B", "name", "()Ljava/lang/String;")->call(),
              JavaValue(""));
}

TEST_F(LookupTest, ADestroyedBackendUninstallsItself) {
    {
        // The inner scope destroys the recorder while it is still installed, which would leave a
        // dangling pointer if its destructor did not clear it.
        RecordingStaticMethodBackend other;
        other.install();
        EXPECT_EQ(StaticMethodLookup::getBackend(), &other);
    }
    EXPECT_EQ(StaticMethodLookup::getBackend(), nullptr);
}

TEST_F(LookupTest, NativesAreCalledThroughTheTableByExactName) {
    int calls = 0;
    StaticMethodLookup::registerNativeMethod("t/Natives", "Ping", "()V", [&] { ++calls; });
    EXPECT_TRUE(StaticMethodLookup::hasNativeMethod("t/Natives", "Ping", "()V"));
    // The recorder is not installed in this test: natives are reached through the static table,
    // not through the backend.
    EXPECT_TRUE(java.callNative("t/Natives", "Ping"));
    EXPECT_FALSE(java.callNative("t/Natives", "Pong"));
    EXPECT_TRUE(log.contains("t/Natives.Pong()V is not registered"));
    EXPECT_EQ(calls, 1);
    // Only ()V natives exist on the Java side's contract.
    StaticMethodLookup::registerNativeMethod("t/Natives", "Take", "(I)V", [&] { ++calls; });
    EXPECT_FALSE(StaticMethodLookup::hasNativeMethod("t/Natives", "Take", "(I)V"));
    // The handler refers to the local counter, so the entry is registered again with null before
    // that counter goes out of scope.
    StaticMethodLookup::registerNativeMethod("t/Natives", "Ping", "()V", nullptr);
}

TEST_F(LookupTest, TheRecorderKeepsEveryCallInOrderAndTellsItsOwner) {
    java.answer("a/B", "f", "(Ljava/lang/String;I)V");
    java.answer("a/B", "g", "()V");
    std::vector<std::string> seen;
    java.setOnCall(
        [&](const RecordingStaticMethodBackend::Call& call) { seen.push_back(call.methodName); });
    java.install();
    StaticMethodLookup::find("a/B", "f", "(Ljava/lang/String;I)V")->call({"x", 1});
    StaticMethodLookup::find("a/B", "g", "()V")->call();
    StaticMethodLookup::find("a/B", "f", "(Ljava/lang/String;I)V")->call({"y", 2});
    ASSERT_EQ(java.getCalls().size(), 3u);
    // The third call prints as the method name with its arguments, strings quoted, and without the
    // class.
    EXPECT_EQ(java.getCalls()[2].toString(), R"(f("y", 2))");
    EXPECT_EQ(java.getCalls("f").size(), 2u);
    EXPECT_EQ(seen, (std::vector<std::string>{"f", "g", "f"}));
    java.clearCalls();
    EXPECT_TRUE(java.getCalls().empty());
}

}  // namespace
