#include "Runtime/Misc/ScriptingStringToProperty.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <cstring>

namespace
{
enum
{
    kPropertyNameStackBufferSize = 256
};

bool IsShortAsciiPropertyName(const char* utf8, size_t length)
{
    if (length >= kPropertyNameStackBufferSize)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        if (static_cast<unsigned char>(utf8[i]) >= 0x80)
            return false;
    }
    return true;
}
} // namespace

int ScriptingStringToProperty(const char* utf8, size_t length)
{
    if (utf8 == nullptr)
        return -1;
    // Interned by index, never queued: the converted text does not outlive this call.
    if (IsShortAsciiPropertyName(utf8, length))
    {
        char buffer[kPropertyNameStackBufferSize];
        std::memcpy(buffer, utf8, length);
        buffer[length] = '\0';
        return Prismel::GetFastPropertyIndexByName(buffer);
    }
    char* text = static_cast<char*>(ORVANE_MALLOC(kMemString, length + 1));
    if (text == nullptr)
        return -1;
    std::memcpy(text, utf8, length);
    text[length] = '\0';
    const int index = Prismel::GetFastPropertyIndexByName(text);
    ORVANE_FREE(kMemString, text);
    return index;
}
