#pragma once
// Managed strings hold UTF-8 text. A null string is a null pointer, never an empty string;
// creation from text that is not valid UTF-8 gives null.
#include "Platform/ManagedRuntime/MonoObject.h"

#include <string>

struct MonoString : MonoObject
{
    std::string text;        // UTF-8, may hold NUL characters
    int32_t utf16Length = 0; // the length in UTF-16 units
    bool isAscii = true;     // every character below 128
};
