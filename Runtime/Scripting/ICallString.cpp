#include "Runtime/Scripting/ICallString.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Scripting/ScriptingApi.h"

int ICallString::Length() const
{
    return mono_string_length(str);
}

std::string ICallString::AsUTF8() const
{
    std::string text = scripting_cpp_string_for(str);
    const size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    return text;
}
