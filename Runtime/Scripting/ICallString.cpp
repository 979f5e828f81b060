#include "Runtime/Scripting/ICallString.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Scripting/ScriptingApi.h"

#include <cstring>

int ICallString::Length() const
{
    return mono_string_length(str);
}

std::string ICallString::AsUTF8() const
{
    // The text ends at its first NUL, as a C string would.
    std::string text = scripting_cpp_string_for(str);
    text.resize(std::strlen(text.c_str()));
    return text;
}
