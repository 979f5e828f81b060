#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/ManagedRuntimeInternal.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Platform/ManagedRuntime/ThreadBlockCache.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// Checks UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF) and counts the
// UTF-16 units of the text. False for invalid text.
// Whether every byte is below 128, a word at a time. The bytes after the last whole word are
// covered by loads that overlap what was already read (the last eight bytes, or for a text of
// under eight bytes two overlapping halves), never by a copy of the tail byte by byte into a
// word: reading that word back waits for every byte store, and a short text (a number, a name)
// spent most of its check in that wait.
bool IsAsciiText(const unsigned char* text, size_t length)
{
    uint64_t high = 0;
    if (length >= sizeof(uint64_t))
    {
        uint64_t word;
        for (size_t i = 0; length - i >= sizeof word; i += sizeof word)
        {
            std::memcpy(&word, text + i, sizeof word);
            high |= word;
        }
        std::memcpy(&word, text + length - sizeof word, sizeof word);
        high |= word;
    }
    else if (length >= sizeof(uint32_t))
    {
        uint32_t first, last;
        std::memcpy(&first, text, sizeof first);
        std::memcpy(&last, text + length - sizeof last, sizeof last);
        high = first | last;
    }
    else if (length != 0)
        high = text[0] | text[length / 2] | text[length - 1];
    return (high & 0x8080808080808080ull) == 0;
}

bool MeasureUtf8(const unsigned char* text, size_t length, int32_t& utf16Length, bool& isAscii)
{
    if (length <= INT32_MAX && IsAsciiText(text, length))
    {
        utf16Length = static_cast<int32_t>(length);
        isAscii = true;
        return true;
    }
    int64_t units = 0;
    isAscii = true;
    size_t i = 0;
    while (i < length)
    {
        // Script text is mostly ASCII: skip it a word at a time (one unit per byte).
        while (length - i >= sizeof(uint64_t))
        {
            uint64_t word;
            std::memcpy(&word, text + i, sizeof word);
            if ((word & 0x8080808080808080ull) != 0)
                break;
            i += sizeof word;
            units += sizeof word;
        }
        if (i == length)
            break;
        const unsigned char lead = text[i];
        if (lead < 0x80)
        {
            ++i;
            ++units;
            continue;
        }
        isAscii = false;
        int extra;
        uint32_t codePoint;
        if (lead >= 0xC2 && lead <= 0xDF)
        {
            extra = 1;
            codePoint = lead & 0x1F;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            extra = 2;
            codePoint = lead & 0x0F;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            extra = 3;
            codePoint = lead & 0x07;
        }
        else
            return false;
        if (length - i <= static_cast<size_t>(extra))
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned char next = text[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        static constexpr uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
        if (codePoint < kSmallest[extra] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        units += codePoint >= 0x10000 ? 2 : 1;
        i += static_cast<size_t>(extra) + 1;
    }
    if (units > INT32_MAX)
        return false;
    utf16Length = static_cast<int32_t>(units);
    return true;
}

void AppendUtf8(std::string& out, uint32_t codePoint)
{
    if (codePoint < 0x80)
        out += static_cast<char>(codePoint);
    else if (codePoint < 0x800)
    {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

using StringBlocks = ThreadBlockCache<sizeof(MonoString)>;

// The registry's defaults never move (only their values are reset between tests): found once,
// where each new string used to ask the registry for them.
MonoDefaults& Defaults()
{
    static MonoDefaults& s_Defaults = mono_orvane_defaults();
    return s_Defaults;
}

MonoString* MakeString(const char* bytes, size_t length, int32_t utf16Length, bool isAscii)
{
    // The text goes straight into the string's own buffer: short texts need no block of
    // their own.
    auto* string = new MonoString(length != 0 ? bytes : "", length, utf16Length, isAscii);
    if (MonoClass* stringClass = Defaults().stringClass)
        string->m_Class.store(stringClass, std::memory_order_relaxed);
    ManagedRuntimeInternal::RegisterUnsharedNewObject(string);
    return string;
}

MonoString* MakeString(std::string&& text, int32_t utf16Length, bool isAscii)
{
    MonoString* string = MakeString(nullptr, 0, utf16Length, isAscii);
    string->text = std::move(text);
    return string;
}
} // namespace

void* MonoString::operator new(size_t size)
{
    return size == sizeof(MonoString) ? StringBlocks::Allocate() : ::operator new(size);
}

void MonoString::operator delete(void* block, size_t size) noexcept
{
    if (size == sizeof(MonoString))
        StringBlocks::Free(block);
    else
        ::operator delete(block);
}

MonoString* mono_string_new_wrapper(const char* text)
{
    if (text == nullptr)
        return nullptr;
    return mono_string_new_len(mono_domain_get(), text, std::strlen(text));
}

MonoString* mono_string_new_len(MonoDomain*, const char* text, size_t length)
{
    if (text == nullptr && length != 0)
        return nullptr;
    int32_t utf16Length = 0;
    bool isAscii = true;
    if (!MeasureUtf8(reinterpret_cast<const unsigned char*>(text), length, utf16Length, isAscii))
        return nullptr;
    return MakeString(text, length, utf16Length, isAscii);
}

MonoString* mono_string_from_utf16(const uint16_t* units)
{
    if (units == nullptr)
        return nullptr;
    std::string text;
    int32_t count = 0;
    bool isAscii = true;
    for (const uint16_t* unit = units; *unit != 0; ++unit, ++count)
    {
        uint32_t codePoint = *unit;
        if (codePoint >= 0xDC00 && codePoint <= 0xDFFF)
            return nullptr;
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF)
        {
            const uint16_t low = unit[1];
            if (low < 0xDC00 || low > 0xDFFF)
                return nullptr;
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
            ++unit;
            ++count;
        }
        if (codePoint >= 0x80)
            isAscii = false;
        AppendUtf8(text, codePoint);
    }
    return MakeString(std::move(text), count, isAscii);
}

char* mono_string_to_utf8(MonoString* string)
{
    if (string == nullptr)
        return nullptr;
    char* copy = static_cast<char*>(std::malloc(string->text.size() + 1));
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, string->text.data(), string->text.size());
    copy[string->text.size()] = '\0';
    return copy;
}

int32_t mono_string_length(MonoString* string)
{
    return string != nullptr ? string->utf16Length : 0;
}

bool mono_orvane_string_is_ascii(MonoString* string)
{
    return string == nullptr || string->isAscii;
}

const char* mono_orvane_string_bytes(MonoString* string, size_t* byteCount)
{
    if (byteCount != nullptr)
        *byteCount = string != nullptr ? string->text.size() : 0;
    return string != nullptr ? string->text.data() : nullptr;
}
