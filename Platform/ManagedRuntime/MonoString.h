#pragma once
// Managed strings hold UTF-8 text. A null string is a null pointer, never an empty string;
// creation from text that is not valid UTF-8 gives null.
#include "Platform/ManagedRuntime/MonoObject.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct MonoString : MonoObject
{
    // Strings are the objects scripts make most (an internal call's text result is a new
    // string on every call): their blocks are kept for reuse by the thread that frees them.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;

    MonoString() = default;
    MonoString(const char* bytes, size_t length) : text(bytes, length) {}
    // Text already measured (see mono_string_new_len).
    MonoString(const char* bytes, size_t length, int32_t utf16Units, bool ascii)
        : text(bytes, length), utf16Length(utf16Units), isAscii(ascii)
    {
    }

    std::string text;        // UTF-8, may hold NUL characters
    int32_t utf16Length = 0; // the length in UTF-16 units
    bool isAscii = true;     // every character below 128
};
