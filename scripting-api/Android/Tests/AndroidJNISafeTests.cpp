/*
 * Checks the raw JNI calls when there is no Java behind them, and the checked calls that wrap
 * them. A checked call runs the raw one, then looks for a pending Java exception, clears it,
 * collects its message and stack trace and raises them as an AndroidJavaException. The first test
 * runs without a FakeJNI and sees constant answers. The others set up a fake, make a call fail or
 * leave an exception pending, and end by expecting that no reference is left, whichever way the
 * call went.
 */
#include "scripting-api/Android/AndroidJNI.h"
#include "scripting-api/Android/AndroidJNISafe.h"
#include "scripting-api/Android/AndroidJavaException.h"
#include "scripting-api/Android/Testing/FakeJNI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AndroidJNISafeTests
{
using OrvaneEngine::AndroidJavaException;
using OrvaneEngine::AndroidJNI;
using OrvaneEngine::AndroidJNISafe;
using OrvaneEngine::JNIRef;
using OrvaneEngine::JValueArray;
using OrvaneEngine::Testing::FakeJNI;

TEST(AndroidJNIConstants, EveryOperationAnswersZeroNullOrFalseAndNoExceptionIsRaised)
{
    EXPECT_EQ(AndroidJNI::FindClass("java/lang/String"), 0);
    EXPECT_EQ(AndroidJNI::GetVersion(), 0);
    EXPECT_EQ(AndroidJNI::ExceptionOccurred(), 0);
    // Results that may be absent come back as an empty optional, which a caller can tell apart
    // from an empty string or array.
    EXPECT_FALSE(AndroidJNI::GetStringUTFChars(1).has_value());
    EXPECT_FALSE(AndroidJNI::FromIntArray(1).has_value());
    EXPECT_FALSE(AndroidJNI::FromObjectArray(1).has_value());
    // Even a reference compared with itself answers false, as this is a constant and not a
    // comparison.
    EXPECT_FALSE(AndroidJNI::IsSameObject(1, 1));
    EXPECT_EQ(AndroidJNI::ToIntArray({1, 2}), 0);
    AndroidJNI::ExceptionClear();
    AndroidJNI::SetIntArrayElement(1, 0, 5);
    EXPECT_EQ(AndroidJNISafe::FindClass("java/lang/String"), 0);
    EXPECT_EQ(AndroidJNISafe::GetMethodID(0, "toString", "()Ljava/lang/String;"), 0);
    EXPECT_FALSE(AndroidJNISafe::CallStringMethod(0, 0, {}).has_value());
    EXPECT_EQ(AndroidJNISafe::CallIntMethod(0, 0, {}), 0);
    EXPECT_DOUBLE_EQ(AndroidJNISafe::CallStaticDoubleMethod(0, 0, {}), 0.0);
    EXPECT_FALSE(AndroidJNISafe::GetStaticBooleanField(0, 0));
    // ExceptionOccurred answers 0 without Java, so the check finds nothing to raise, and the
    // checked calls can be used on such a platform.
    EXPECT_NO_THROW(AndroidJNISafe::CheckException());
    EXPECT_NO_THROW(AndroidJNISafe::CallVoidMethod(0, 0, {}));
}

TEST(AndroidJNISafe, ReleasingZeroMakesNoCall)
{
    FakeJNI fake;
    // Zero is filtered out before the fake is reached, so callers can release a reference without
    // testing it first.
    AndroidJNISafe::DeleteLocalRef(0);
    AndroidJNISafe::DeleteGlobalRef(0);
    EXPECT_TRUE(fake.calls.empty());
    // A real reference leads to exactly one recorded call. Since no exception check follows, a
    // release can't raise, which allows it in clean-up code while another error is on its way.
    const JNIRef object = fake.NewObjectOf("java/lang/Object");
    AndroidJNISafe::DeleteLocalRef(object);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"DeleteLocalRef object of java/lang/Object"}))
        << "and no exception check";
    EXPECT_EQ(fake.LiveReferences(), 0);
}

TEST(AndroidJNISafe, APendingExceptionIsClearedFirstAndRaisedWithItsTexts)
{
    FakeJNI fake;
    // The report looks up both classes to get the message and the stack trace, so they have to
    // exist before the exception is raised.
    fake.DefineClass("java/lang/Throwable");
    fake.DefineClass("android/util/Log");
    fake.SetPendingException("java.lang.IllegalStateException: broken", "\tat Demo.run(Demo.java:3)\n");
    std::string message;
    std::string trace;
    try
    {
        // The exception is already pending when this lookup runs, and the check after the raw call
        // is what picks it up.
        AndroidJNISafe::FindClass("missing/Class");
        FAIL() << "no exception raised";
    }
    catch (const AndroidJavaException& exception)
    {
        message = exception.GetMessage();
        trace = exception.JavaStackTrace();
    }
    EXPECT_EQ(message, "java.lang.IllegalStateException: broken");
    EXPECT_EQ(trace, "\tat Demo.run(Demo.java:3)\n");
    // The size is asserted first so that the indexes below exist. The order then matters: JNI
    // permits only a few functions while an exception is pending, so it has to be cleared before
    // the report calls into Java.
    ASSERT_GE(fake.calls.size(), 4u);
    EXPECT_EQ(fake.calls[0], "FindClass missing/Class");
    EXPECT_EQ(fake.calls[1], "ExceptionOccurred");
    EXPECT_EQ(fake.calls[2], "ExceptionClear") << "before any further Java call";
    EXPECT_FALSE(fake.HasPendingException());
    EXPECT_EQ(fake.LiveReferences(), 0) << "the throwable and both classes are deleted";
}

TEST(AndroidJNISafe, ARawErrorStillChecksAndAJavaExceptionReplacesIt)
{
    struct Case
    {
        bool pending;
        std::string raised;
    };
    // Both passes make the same raw call fail; only the second also has a Java exception waiting.
    // A new fake in each pass keeps calls and settings from carrying over.
    for (const Case& c : {Case{false, "raw call GetMethodID run failed"}, Case{true, "java side"}})
    {
        FakeJNI fake;
        fake.DefineClass("java/lang/Throwable");
        fake.DefineClass("android/util/Log");
        // The raw layer is used on purpose: a checked lookup would record an ExceptionOccurred of
        // its own, and the search for that entry below would then prove nothing.
        const JNIRef klass = AndroidJNI::FindClass("java/lang/Throwable");
        fake.raiseOn.insert("GetMethodID run");
        if (c.pending)
            fake.SetPendingException("java side", "");
        std::string raised;
        try
        {
            AndroidJNISafe::GetMethodID(klass, "run", "()V");
        }
        catch (const MonoException& exception)
        {
            raised = exception.GetMessage();
            // Both kinds are caught by their common base, and the cast tells them apart: the Java
            // exception wins when there is one, otherwise the raw error passes through.
            EXPECT_EQ(dynamic_cast<const AndroidJavaException*>(&exception) != nullptr, c.pending);
        }
        EXPECT_EQ(raised, c.raised);
        EXPECT_NE(std::find(fake.calls.begin(), fake.calls.end(), "ExceptionOccurred"), fake.calls.end());
        AndroidJNISafe::DeleteLocalRef(klass);
        EXPECT_EQ(fake.LiveReferences(), 0);
    }
}

TEST(AndroidJNISafe, TheReportsReferencesAreDeletedAlsoWhenBuildingItFails)
{
    FakeJNI fake;
    fake.DefineClass("java/lang/Throwable");
    fake.DefineClass("android/util/Log");
    fake.SetPendingException("m", "t");
    // Fails the report halfway, when it already holds references. They must be released on this
    // path too, though the error raised is no longer the Java one.
    fake.raiseOn.insert("CallStringMethod toString");
    EXPECT_THROW(AndroidJNISafe::CheckException(), System::Exception);
    EXPECT_EQ(fake.LiveReferences(), 0);
}

TEST(AndroidJNISafe, AnExceptionRaisedWhileReportingStaysPending)
{
    FakeJNI fake;
    fake.DefineClass("java/lang/Throwable");
    fake.DefineClass("android/util/Log");
    fake.SetPendingException("first", "");
    // Makes reading the message leave a new Java exception behind. The first check still raises,
    // but the new exception isn't noticed until the next check.
    fake.messageCallThrows = true;
    EXPECT_THROW(AndroidJNISafe::CheckException(), AndroidJavaException);
    EXPECT_TRUE(fake.HasPendingException()) << "the report's calls are raw";
    // Switched off so that the second report runs normally; otherwise it would leave yet another
    // exception pending.
    fake.messageCallThrows = false;
    EXPECT_THROW(AndroidJNISafe::CheckException(), AndroidJavaException);
    EXPECT_FALSE(fake.HasPendingException());
    EXPECT_EQ(fake.LiveReferences(), 0);
}

TEST(AndroidJNISafe, TheOneParameterObjectArrayPassesNoElementClass)
{
    FakeJNI fake;
    const JNIRef object = fake.NewObjectOf("java/lang/Object");
    // Without an element class argument the fake sees an empty class name, as it does for an array
    // of nothing but null handles.
    const JNIRef array = AndroidJNISafe::ToObjectArray(std::vector<JNIRef>{object});
    EXPECT_EQ(fake.lastElementClass, "");
    EXPECT_EQ(AndroidJNISafe::GetArrayLength(array), 1);
    AndroidJNISafe::DeleteLocalRef(array);
    AndroidJNISafe::DeleteLocalRef(object);
    EXPECT_EQ(fake.LiveReferences(), 0);
}
} // namespace AndroidJNISafeTests
