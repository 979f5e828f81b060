#pragma once
// The failure messages of the assertion library: a head line, the failure, and for value
// checks the expected relation on a line of its own.
#include "scripting-api/FormatArgument.h"

#include <string>

namespace OrvaneEngine::Assertions
{
struct AssertionMessageUtil
{
    static std::string GetMessage(const std::string& failureMessage);
    static std::string GetMessage(const std::string& failureMessage, const std::string& expected);
    static std::string GetEqualityMessage(const FormatArgument& actual, const FormatArgument& expected,
                                          bool expectEqual);
    // The value is not part of the message.
    static std::string NullFailureMessage(bool expectNull);
    static std::string BooleanFailureMessage(bool expected);
};
} // namespace OrvaneEngine::Assertions
