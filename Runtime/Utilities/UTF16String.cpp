/*
 * Holds UTF-16 text as a pointer, a length in units and a flag telling whether the buffer is this
 * object's to free. Copying allocates a separate buffer, while moving takes over an owned buffer
 * and copies one that is not owned. A failed allocation leaves the string empty. Copies carry no
 * terminator, so readers must go by the length.
 */
#include "Runtime/Utilities/UTF16String.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>

UTF16String::UTF16String(const char* utf8)
{
    if (utf8 == nullptr || utf8[0] == '\0')
        return;
    size_t bytes = std::strlen(utf8);
    // One unit per byte is enough: up to three bytes make one unit, and four make two.
    UTF16* buffer = static_cast<UTF16*>(ORVANE_MALLOC(kMemUTF16String, bytes * sizeof(UTF16)));
    if (buffer == nullptr)
        return;
    int converted = 0;
    ConvertUTF8toUTF16(utf8, bytes, buffer, converted);
    text = buffer;
    length = converted;
    owns = true;
}

UTF16String::UTF16String(const UTF16String& other)
{
    // CopyString frees first, so the members must already hold their empty initial values.
    CopyString(other);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    CopyString(other);
    return *this;
}

UTF16String::UTF16String(UTF16String&& other) noexcept
{
    TakeFrom(other);
}

UTF16String& UTF16String::operator=(UTF16String&& other) noexcept
{
    // Without this check a self-move would free the buffer and then keep the dangling pointer's
    // cleared state.
    if (&other != this)
        TakeFrom(other);
    return *this;
}

void UTF16String::TakeFrom(UTF16String& other)
{
    if (!other.owns)
    {
        CopyString(other);
        return;
    }
    FreeOwned();
    text = other.text;
    length = other.length;
    owns = true;
    other.text = nullptr;
    other.length = 0;
    other.owns = false;
}

UTF16String::~UTF16String()
{
    FreeOwned();
}

void UTF16String::FreeOwned()
{
    if (owns)
        ORVANE_FREE(kMemUTF16String, const_cast<UTF16*>(text));
    text = nullptr;
    length = 0;
    owns = false;
}

void UTF16String::CopyString(const UTF16String& other)
{
    // Copying onto itself would free the source before reading it.
    if (&other == this)
        return;
    FreeOwned();
    if (other.length <= 0 || other.text == nullptr)
        return;
    size_t bytes = static_cast<size_t>(other.length) * sizeof(UTF16);
    UTF16* buffer = static_cast<UTF16*>(ORVANE_MALLOC(kMemUTF16String, bytes));
    if (buffer == nullptr)
        return;
    std::memcpy(buffer, other.text, bytes);
    text = buffer;
    length = other.length;
    owns = true;
}

bool UTF16String::operator==(const UTF16String& other) const
{
    if (length != other.length)
        return false;
    // Empty strings may have null pointers, which must not reach memcmp.
    if (length == 0)
        return true;
    return std::memcmp(text, other.text, static_cast<size_t>(length) * sizeof(UTF16)) == 0;
}
