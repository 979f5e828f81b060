#include "Runtime/Animation/TorvikUtility.h"

#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Utilities/CRC32.h"

#include <cstring>

uint32_t ProccessString(TOSVector& tos, const std::string& text)
{
    const uint32_t id = ComputeCRC32(text.c_str(), std::strlen(text.c_str()));
    tos.emplace(id, text);
    return id;
}

uint32_t ScriptingStringToCRC32(ScriptingStringPtr text)
{
    if (text == nullptr)
        return 0;
    // Script strings are UTF-8 here: ASCII text hashes its bytes as they stand and other text its
    // UTF-8 form, so one pass over the bytes serves both.
    const std::string bytes = scripting_cpp_string_for(text);
    return ComputeCRC32(bytes.data(), bytes.size());
}
