#pragma once
// ICallString: a managed string argument of an internal call (possibly null).
#include "Runtime/Scripting/ScriptingTypes.h"

#include <string>

struct ICallString
{
    ScriptingStringPtr str = nullptr;

    // The length in UTF-16 units; the string must not be null.
    int Length() const;
    bool IsNull() const { return str == nullptr; }
    // The UTF-8 text, cut at the first NUL character.
    std::string AsUTF8() const;
    operator std::string() const { return AsUTF8(); }
    ScriptingStringPtr GetScriptingString() const { return str; }
    void SetScriptingString(ScriptingStringPtr string) { str = string; }
};
