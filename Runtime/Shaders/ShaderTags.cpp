/*
 * Keeps a registry that turns tag texts into small consecutive ids and back. A map ordered without
 * regard to case finds the id of a text, and a vector indexed by id finds the text; both point at
 * the same heap copies, which the map's entries are used to free. The two must grow together, one
 * entry each per new text, or ids and names drift apart. Registering or finding a text creates the
 * registry on demand, while the count and name queries do not.
 */
#include "Runtime/Shaders/ShaderTags.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/stl_allocator.h"

#include <cstring>
#include <iterator>
#include <vector>

namespace
{
struct ShaderTagNameLess
{
    // Compares the characters, not the pointers, so a caller's temporary string finds the stored
    // copy.
    bool operator()(const char* a, const char* b) const { return StrICmp(a, b) < 0; }
};

using ShaderTagIDMap =
    std::map<const char*, int, ShaderTagNameLess, stl_allocator<std::pair<const char* const, int>, kMemShader>>;

ShaderTagIDMap* s_ShaderTagIDs = nullptr;
// The stored text of each id, by id: ids are handed out in order, so a name is one index away.
using ShaderTagNames = std::vector<const char*, stl_allocator<const char*, kMemShader>>;
ShaderTagNames* s_ShaderTagNames = nullptr;

const char* const kFixedShaderTags[] = {
    "LIGHTMODE", "SHADOWCASTER",   "SHADOWCOLLECTOR",      "Vertex",          "VertexLM",      "VertexLMRGBM", "true",
    "QUEUE",     "REQUIREOPTIONS", "FORCENOSHADOWCASTING", "IGNOREPROJECTOR", "SHADOWSUPPORT",
};
// This checks only the count; the order of the names must be kept matching the enum by hand.
static_assert(std::size(kFixedShaderTags) == shadertag::kShadowSupport + 1, "ids 0 to 11 are fixed");
} // namespace

namespace shadertag
{
void Initialize()
{
    if (s_ShaderTagIDs != nullptr)
        return;
    s_ShaderTagIDs = ORVANE_NEW(ShaderTagIDMap, kMemShader)();
    s_ShaderTagNames = ORVANE_NEW(ShaderTagNames, kMemShader)();
    // Both containers must exist by now: GetShaderTagID would otherwise call back into Initialize.
    // Ids follow the array order because the registry starts empty.
    for (const char* name : kFixedShaderTags)
        GetShaderTagID(name);
}

void Cleanup()
{
    if (s_ShaderTagIDs == nullptr)
        return;
    // The map owns only pointers, so the texts are freed first; destroying the map afterwards
    // compares no keys.
    for (const auto& entry : *s_ShaderTagIDs)
        ORVANE_FREE(kMemShader, const_cast<char*>(entry.first));
    ORVANE_DELETE(s_ShaderTagIDs, kMemShader);
    ORVANE_DELETE(s_ShaderTagNames, kMemShader);
}

int GetShaderTagID(const char* name)
{
    if (s_ShaderTagIDs == nullptr)
        Initialize();
    auto found = s_ShaderTagIDs->find(name);
    if (found != s_ShaderTagIDs->end())
        return found->second;
    // Taken before the insertion, so the size is the next free id: with the twelve fixed names
    // present, the first new text gets 12.
    const int id = static_cast<int>(s_ShaderTagIDs->size());
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(ORVANE_MALLOC(kMemShader, length + 1));
    std::memcpy(copy, name, length + 1);
    s_ShaderTagIDs->emplace(copy, id);
    s_ShaderTagNames->push_back(copy);
    return id;
}

int FindShaderTagID(const char* name)
{
    if (s_ShaderTagIDs == nullptr)
        Initialize();
    // A miss adds no entry, though the call may already have created the fixed ones.
    auto found = s_ShaderTagIDs->find(name);
    return found != s_ShaderTagIDs->end() ? found->second : -1;
}

int GetShaderTagCount()
{
    return s_ShaderTagIDs != nullptr ? static_cast<int>(s_ShaderTagIDs->size()) : 0;
}

const char* GetShaderTagName(int id)
{
    if (s_ShaderTagNames != nullptr && id >= 0 && static_cast<size_t>(id) < s_ShaderTagNames->size())
        return (*s_ShaderTagNames)[static_cast<size_t>(id)];
    return "<unknown tag>";
}
} // namespace shadertag
