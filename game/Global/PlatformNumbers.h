// The platform's number parsers as the game code uses them: surrounding white space allowed,
// the whole rest must be the number. A text that is none raises System::FormatException, one
// out of range System::OverflowException.
#pragma once

#include <cstdint>
#include <string_view>

float ParsePlatformSingle(std::string_view text);
int32_t ParsePlatformInt32(std::string_view text);
