/*
 * Builds the text of a failed check: each value check words the failure and the expected relation,
 * and the two-argument GetMessage joins them and passes the result to the one-argument GetMessage,
 * which puts the head in front once.
 */
#include "scripting-api/AssertionMessageUtil.h"

#include "scripting-api/OrvaneString.h"

namespace OrvaneEngine::Assertions
{
namespace
{
constexpr const char* kHead = "Assertion failure.";
constexpr const char* kHeadPattern = "{0} {1}";
// The slots are failure, newline, label, expected, so the label opens the second line.
constexpr const char* kExpectedPattern = "{0}{1}{2} {3}";
constexpr const char* kExpectedLabel = "Expected:";
constexpr const char* kNegation = "not ";
constexpr const char* kEqualityFailurePattern = "Values are {0}equal.";
constexpr const char* kEqualityExpectedPattern = "{0} {2} {1}";
constexpr const char* kEqualOperator = "==";
constexpr const char* kNotEqualOperator = "!=";
constexpr const char* kNullPattern = "Value was {0}Null";
constexpr const char* kBooleanFailure = "Value was ";
// The runtime's newline text.
constexpr const char* kNewLine = "\n";
} // namespace

std::string AssertionMessageUtil::GetMessage(const std::string& failureMessage)
{
    return OrvaneString::Format(kHeadPattern, kHead, failureMessage);
}

std::string AssertionMessageUtil::GetMessage(const std::string& failureMessage, const std::string& expected)
{
    return GetMessage(OrvaneString::Format(kExpectedPattern, failureMessage, kNewLine, kExpectedLabel, expected));
}

// With actual 3, expected 4 and expectEqual true the text is "Assertion failure. Values are not
// equal.", then "Expected: 3 == 4" on the next line.
std::string AssertionMessageUtil::GetEqualityMessage(const FormatArgument& actual, const FormatArgument& expected,
                                                     bool expectEqual)
{
    const std::string failure = OrvaneString::Format(kEqualityFailurePattern, expectEqual ? kNegation : "");
    // The operator is argument 2 but prints between the values, because the pattern reads {0} {2}
    // {1}.
    const FormatArgument parts[] = {actual, expected, expectEqual ? kEqualOperator : kNotEqualOperator};
    return GetMessage(failure, OrvaneString::Format(kEqualityExpectedPattern, std::span<const FormatArgument>(parts)));
}

std::string AssertionMessageUtil::NullFailureMessage(bool expectNull)
{
    // The negation goes to opposite halves: expecting null gives "Value was not Null", then
    // "Expected: Value was Null".
    return GetMessage(OrvaneString::Format(kNullPattern, expectNull ? kNegation : ""),
                      OrvaneString::Format(kNullPattern, expectNull ? "" : kNegation));
}

std::string AssertionMessageUtil::BooleanFailureMessage(bool expected)
{
    // A failed boolean check implies the other value, so the actual one is derived as !expected.
    return GetMessage(kBooleanFailure + OrvaneString::Format("{0}", !expected), OrvaneString::Format("{0}", expected));
}
} // namespace OrvaneEngine::Assertions
