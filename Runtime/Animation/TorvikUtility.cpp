#include "Runtime/Animation/TorvikUtility.h"

#include "Runtime/Utilities/CRC32.h"

#include <cstring>

uint32_t ProccessString(TOSVector& tos, const std::string& text)
{
    const uint32_t id = ComputeCRC32(text.c_str(), std::strlen(text.c_str()));
    tos.emplace(id, text);
    return id;
}
