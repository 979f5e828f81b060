/*
 * Repairs one field at a time in place: a good value returns early and silently, a bad one is
 * logged, then overwritten.
 */
#include "Runtime/TextRendering/StoredTextSettings.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <string>

namespace TextRenderingPrivate
{
void CheckStoredFloat(float& value, float resetValue, const char* className, const char* field)
{
    // Infinities fail here as well as NaN; any finite value passes, even negative or huge.
    if (std::isfinite(value))
        return;
    WarningString((std::string(className) + ": the stored " + field + " is not a finite number; it is reset to " +
                   std::to_string(resetValue) + ".")
                      .c_str());
    value = resetValue;
}

void CheckStoredRange(int16_t& value, int16_t maxValue, const char* className, const char* field)
{
    // The maximum is inclusive: with maxValue 8, 8 stays while 9 and -1 become 0.
    if (value >= 0 && value <= maxValue)
        return;
    // Logged before the overwrite, since the message quotes the rejected value.
    WarningString((std::string(className) + ": the stored " + field + " " + std::to_string(value) +
                   " is out of range; it reads 0.")
                      .c_str());
    value = 0;
}
} // namespace TextRenderingPrivate
