/*
 * Decides what a failed check does and supplies the checks that are not templates. The approximate
 * checks pass through CheckApproximately into the header's equality templates, with a float
 * comparer in place of operator==. Each failure ends in Fail, which reads throwOnFailure at that
 * moment and either throws or logs, so after a logged failure the caller simply continues.
 */
#include "scripting-api/Assert.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/Debug.h"

namespace OrvaneEngine::Assertions
{
namespace
{
// No script debugger attaches to this runtime.
bool IsDebuggerAttached()
{
    return false;
}

// The comparer is used only during the call, so callers may pass a temporary built from their
// tolerance.
void CheckApproximately(bool wantEqual, float expected, float actual, const Comparers::FloatComparer& comparer,
                        const UserMessage& message)
{
    if (wantEqual)
        Assert::AreEqual<float>(expected, actual, message, &comparer);
    else
        Assert::AreNotEqual<float>(expected, actual, message, &comparer);
}
} // namespace

std::string AssertionException::get_Message() const
{
    if (!m_UserMessage.has_value())
        return GetMessage();
    // The user message comes last here but first in the logged text: for message X and user
    // message Y this gives X, line feed, Y, while Fail logs Y, line feed, X.
    return GetMessage() + "\n" + *m_UserMessage;
}

void Assert::Fail(const std::string& message, const UserMessage& userMessage)
{
    if (IsDebuggerAttached() || throwOnFailure)
        throw AssertionException(message, userMessage);
    // The default text replaces an empty message only in the log; a thrown exception keeps it
    // empty.
    std::string text = message.empty() ? std::string(kDefaultFailureText) : message;
    if (userMessage.has_value())
        text = *userMessage + "\n" + text;
    Debug::LogAssertion(text);
}

void Assert::IsTrue(bool condition, const UserMessage& message)
{
    if (!condition)
        Fail(AssertionMessageUtil::BooleanFailureMessage(true), message);
}

void Assert::IsFalse(bool condition, const UserMessage& message)
{
    if (condition)
        Fail(AssertionMessageUtil::BooleanFailureMessage(false), message);
}

void Assert::AreApproximatelyEqual(float expected, float actual, const UserMessage& message)
{
    CheckApproximately(true, expected, actual, Comparers::FloatComparer::defaultToleranceComparer(), message);
}

void Assert::AreApproximatelyEqual(float expected, float actual, float tolerance, const UserMessage& message)
{
    CheckApproximately(true, expected, actual, Comparers::FloatComparer(tolerance), message);
}

void Assert::AreNotApproximatelyEqual(float expected, float actual, const UserMessage& message)
{
    CheckApproximately(false, expected, actual, Comparers::FloatComparer::defaultToleranceComparer(), message);
}

void Assert::AreNotApproximatelyEqual(float expected, float actual, float tolerance, const UserMessage& message)
{
    CheckApproximately(false, expected, actual, Comparers::FloatComparer(tolerance), message);
}

bool Assert::Equals(MonoObject*, MonoObject*)
{
    throw System::InvalidOperationException("Assert.Equals should not be used for Assertions");
}

bool Assert::ReferenceEquals(MonoObject*, MonoObject*)
{
    throw System::InvalidOperationException("Assert.ReferenceEquals should not be used for Assertions");
}

void Assert::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    // Links the C++ exception to a script class derived from the runtime's exception class.
    ManagedClassBuilder(image, "OrvaneEngine.Assertions", "AssertionException")
        .Parent(mono_orvane_defaults().exceptionClass)
        .Serializable()
        .CppType<AssertionException>();
}
} // namespace OrvaneEngine::Assertions
