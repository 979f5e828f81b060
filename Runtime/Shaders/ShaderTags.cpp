#include "Runtime/Shaders/ShaderTags.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/stl_allocator.h"

#include <cstring>
#include <iterator>

namespace
{
struct ShaderTagNameLess
{
    bool operator()(const char* a, const char* b) const { return StrICmp(a, b) < 0; }
};

using ShaderTagIDMap =
    std::map<const char*, int, ShaderTagNameLess, stl_allocator<std::pair<const char* const, int>, kMemShader>>;

ShaderTagIDMap* s_ShaderTagIDs = nullptr;

const char* const kFixedShaderTags[] = {
    "LIGHTMODE", "SHADOWCASTER",   "SHADOWCOLLECTOR",      "Vertex",          "VertexLM",      "VertexLMRGBM", "true",
    "QUEUE",     "REQUIREOPTIONS", "FORCENOSHADOWCASTING", "IGNOREPROJECTOR", "SHADOWSUPPORT",
};
static_assert(std::size(kFixedShaderTags) == shadertag::kShadowSupport + 1, "ids 0 to 11 are fixed");
} // namespace

namespace shadertag
{
void Initialize()
{
    if (s_ShaderTagIDs != nullptr)
        return;
    s_ShaderTagIDs = ORVANE_NEW(ShaderTagIDMap, kMemShader)();
    for (const char* name : kFixedShaderTags)
        GetShaderTagID(name);
}

void Cleanup()
{
    if (s_ShaderTagIDs == nullptr)
        return;
    for (const auto& entry : *s_ShaderTagIDs)
        ORVANE_FREE(kMemShader, const_cast<char*>(entry.first));
    ORVANE_DELETE(s_ShaderTagIDs, kMemShader);
}

int GetShaderTagID(const char* name)
{
    if (s_ShaderTagIDs == nullptr)
        Initialize();
    auto found = s_ShaderTagIDs->find(name);
    if (found != s_ShaderTagIDs->end())
        return found->second;
    const int id = static_cast<int>(s_ShaderTagIDs->size());
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(ORVANE_MALLOC(kMemShader, length + 1));
    std::memcpy(copy, name, length + 1);
    s_ShaderTagIDs->emplace(copy, id);
    return id;
}

const char* GetShaderTagName(int id)
{
    if (s_ShaderTagIDs != nullptr)
    {
        for (const auto& entry : *s_ShaderTagIDs)
        {
            if (entry.second == id)
                return entry.first;
        }
    }
    return "<unknown tag>";
}
} // namespace shadertag
