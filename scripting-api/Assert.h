#pragma once
// Assertions: run-time checks of conditions and values. A failed check logs an assert entry
// through Debug.LogAssertion, or, when throwOnFailure is set, raises AssertionException. No
// script debugger attaches to this runtime, so that never forces the exception.
//
// IsNull and IsNotNull test the reference itself: a reference to a destroyed engine object is
// not null for them, although it compares equal to null.
#include "Platform/ManagedRuntime/Corlib.h"
#include "scripting-api/AssertionMessageUtil.h"
#include "scripting-api/FloatComparer.h"
#include "scripting-api/ObjectRef.h"

#include <optional>
#include <string>
#include <type_traits>

namespace OrvaneEngine::Assertions
{
struct AssertionException : System::Exception
{
    AssertionException() = default;
    AssertionException(std::string message, std::optional<std::string> userMessage)
        : System::Exception(std::move(message)), m_UserMessage(std::move(userMessage))
    {
    }
    ORVANE_SCRIPT_EXCEPTION_COPIES(AssertionException)

    // The base message, then a line feed and the user message when there is one.
    std::string get_Message() const;

    std::optional<std::string> m_UserMessage;
};

// The user message of a check: absent unless given.
using UserMessage = std::optional<std::string>;

// The runtime's default equality comparer of T: operator==.
template<class T>
struct DefaultEqualityComparer : Comparers::IEqualityComparer<T>
{
    bool Equals(T a, T b) const override { return a == b; }
    int GetHashCode(T) const override { return 0; }
};

class Assert
{
public:
    static inline bool throwOnFailure = false;

    static void IsTrue(bool condition, const UserMessage& message = std::nullopt);
    static void IsFalse(bool condition, const UserMessage& message = std::nullopt);

    template<class T>
    static void AreEqual(const T& expected, const T& actual, const UserMessage& message = std::nullopt)
    {
        AreEqual(expected, actual, message, &DefaultComparer<T>());
    }
    // A null comparer raises the runtime's null-reference exception.
    template<class T>
    static void AreEqual(const T& expected, const T& actual, const UserMessage& message,
                         const Comparers::IEqualityComparer<T>* comparer)
    {
        if (!ComparerOrRaise(comparer)->Equals(actual, expected))
            Fail(AssertionMessageUtil::GetEqualityMessage(Argument(actual), Argument(expected), true), message);
    }
    template<class T>
    static void AreNotEqual(const T& expected, const T& actual, const UserMessage& message = std::nullopt)
    {
        AreNotEqual(expected, actual, message, &DefaultComparer<T>());
    }
    template<class T>
    static void AreNotEqual(const T& expected, const T& actual, const UserMessage& message,
                            const Comparers::IEqualityComparer<T>* comparer)
    {
        if (ComparerOrRaise(comparer)->Equals(actual, expected))
            Fail(AssertionMessageUtil::GetEqualityMessage(Argument(actual), Argument(expected), false), message);
    }

    static void AreApproximatelyEqual(float expected, float actual, const UserMessage& message = std::nullopt);
    static void AreApproximatelyEqual(float expected, float actual, float tolerance,
                                      const UserMessage& message = std::nullopt);
    static void AreNotApproximatelyEqual(float expected, float actual, const UserMessage& message = std::nullopt);
    static void AreNotApproximatelyEqual(float expected, float actual, float tolerance,
                                         const UserMessage& message = std::nullopt);

    template<class T>
    static void IsNull(const T& value, const UserMessage& message = std::nullopt)
    {
        if (!ReferenceIsNull(value))
            Fail(AssertionMessageUtil::NullFailureMessage(true), message);
    }
    template<class T>
    static void IsNotNull(const T& value, const UserMessage& message = std::nullopt)
    {
        if (ReferenceIsNull(value))
            Fail(AssertionMessageUtil::NullFailureMessage(false), message);
    }

    // Hide the runtime's object comparisons, which would say nothing about a check: always
    // the invalid-operation exception.
    [[noreturn]] static bool Equals(MonoObject* a, MonoObject* b);
    [[noreturn]] static bool ReferenceEquals(MonoObject* a, MonoObject* b);

    static void Fail(const std::string& message, const UserMessage& userMessage);

    static constexpr const char* kDefaultFailureText = "Assertion failed";

    // The exception class, in the engine's library.
    static void Register();
    static void ResetForTests() { throwOnFailure = false; }

private:
    template<class T>
    static const Comparers::IEqualityComparer<T>& DefaultComparer()
    {
        static const DefaultEqualityComparer<T> s_Comparer;
        return s_Comparer;
    }
    template<class C>
    static const C* ComparerOrRaise(const C* comparer)
    {
        if (comparer == nullptr)
            throw System::NullReferenceException(System::NullReferenceException::kNullReferenceMessage);
        return comparer;
    }
    template<class T>
    static FormatArgument Argument(const T& value)
    {
        if constexpr (std::is_constructible_v<FormatArgument, const T&>)
            return FormatArgument(value);
        else
            return FormatArgument(nullptr);
    }

    static bool ReferenceIsNull(const ObjectRefBase& value) { return value.GetWrapper() == nullptr; }
    template<class T>
    static bool ReferenceIsNull(const ScriptRef<T>& value)
    {
        return value.Get() == nullptr;
    }
    template<class T>
    static bool ReferenceIsNull(const std::optional<T>& value)
    {
        return !value.has_value();
    }
    template<class T>
    static bool ReferenceIsNull(T* value)
    {
        return value == nullptr;
    }
    static bool ReferenceIsNull(std::nullptr_t) { return true; }
};

namespace Must
{
// The checks as calls on the value under test. Which argument is the expected value follows
// the forms of the original library, the message forms swapping the two.
struct MustExtensions
{
    static void MustBeTrue(bool value, const UserMessage& message = std::nullopt) { Assert::IsTrue(value, message); }
    static void MustBeFalse(bool value, const UserMessage& message = std::nullopt) { Assert::IsFalse(value, message); }
    template<class T>
    static void MustBeEqual(const T& value, const T& expected)
    {
        Assert::AreEqual(value, expected);
    }
    template<class T>
    static void MustBeEqual(const T& value, const T& expected, const UserMessage& message)
    {
        Assert::AreEqual(expected, value, message);
    }
    template<class T>
    static void MustNotBeEqual(const T& value, const T& expected)
    {
        Assert::AreNotEqual(value, expected);
    }
    template<class T>
    static void MustNotBeEqual(const T& value, const T& expected, const UserMessage& message)
    {
        Assert::AreNotEqual(expected, value, message);
    }
    static void MustBeApproximatelyEqual(float value, float expected)
    {
        Assert::AreApproximatelyEqual(value, expected);
    }
    static void MustBeApproximatelyEqual(float value, float expected, const UserMessage& message)
    {
        Assert::AreApproximatelyEqual(value, expected, message);
    }
    static void MustBeApproximatelyEqual(float value, float expected, float tolerance)
    {
        Assert::AreApproximatelyEqual(value, expected, tolerance);
    }
    static void MustBeApproximatelyEqual(float value, float expected, float tolerance, const UserMessage& message)
    {
        Assert::AreApproximatelyEqual(expected, value, tolerance, message);
    }
    static void MustNotBeApproximatelyEqual(float value, float expected, const UserMessage& message = std::nullopt)
    {
        Assert::AreNotApproximatelyEqual(expected, value, message);
    }
    static void MustNotBeApproximatelyEqual(float value, float expected, float tolerance,
                                            const UserMessage& message = std::nullopt)
    {
        Assert::AreNotApproximatelyEqual(expected, value, tolerance, message);
    }
    template<class T>
    static void MustBeNull(const T& value, const UserMessage& message = std::nullopt)
    {
        Assert::IsNull(value, message);
    }
    template<class T>
    static void MustNotBeNull(const T& value, const UserMessage& message = std::nullopt)
    {
        Assert::IsNotNull(value, message);
    }
};
} // namespace Must
} // namespace OrvaneEngine::Assertions
