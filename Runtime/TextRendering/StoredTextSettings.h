#pragma once
// Checks the text components run on values read from a stored form: a non-finite float takes
// its reset value and an anchor or alignment out of range reads 0, each with one warning, so
// nothing downstream lays out NaN positions.
#include <cstdint>

namespace TextRenderingPrivate
{
void CheckStoredFloat(float& value, float resetValue, const char* className, const char* field);
void CheckStoredRange(int16_t& value, int16_t maxValue, const char* className, const char* field);
} // namespace TextRenderingPrivate
