/*
 * Lets text into a platform string only when a strict conversion to UTF-16 accepts it; the
 * converted text itself is thrown away. Text that fails becomes an empty string, or a pair left
 * out of the dictionary. Reading an object back checks for null alone.
 */
#include "PlatformDependent/CommonApple/NSStringConvert.h"

#include "Runtime/Utilities/UTF8.h"

#include <cstring>
#include <vector>

bool IsValidUTF8ForNSString(const char* text, size_t length)
{
    if (length == 0)
        return true;
    // A strict conversion refuses exactly the ill-formed sequences, cut-off ones included.
    std::vector<UTF16> scratch(length);
    // UTF-8 never gives more UTF-16 units than it has bytes (4 bytes give at most 2 units), so the
    // target cannot run out first.
    const UTF8* source = reinterpret_cast<const UTF8*>(text);
    UTF16* target = scratch.data();
    return ConvertUTF8toUTF16(&source, source + length, &target, target + length, strictConversion) == conversionOK;
}

std::string MakeString(const std::string* object)
{
    return object != nullptr ? *object : std::string();
}

std::string MakeNSString(const char* text)
{
    if (text == nullptr)
        return std::string();
    const size_t length = std::strlen(text);
    return IsValidUTF8ForNSString(text, length) ? std::string(text, length) : std::string();
}

std::string MakeNSString(const std::string& text)
{
    // Goes through the C string, so the text ends at its first null byte.
    return MakeNSString(text.c_str());
}

std::string CreateCppStringFromNSString(const std::string* object)
{
    return MakeString(object);
}

std::string CreateCppStringFromNSString(const void* object)
{
    // The cast checks nothing: the pointer must be null or the address of a std::string.
    return MakeString(static_cast<const std::string*>(object));
}

NSStringDictionary CreateDictWithCapacity(size_t)
{
    // A std::map has no capacity to reserve, so the count is ignored.
    return NSStringDictionary();
}

void AddKeyValuePair(NSStringDictionary& dict, const char* key, const char* value)
{
    if (key == nullptr || value == nullptr || !IsValidUTF8ForNSString(key, std::strlen(key)) ||
        !IsValidUTF8ForNSString(value, std::strlen(value)))
        return;
    dict[key] = value;
}
