#include "Runtime/Shaders/ShaderImpl/ShaderHooks.h"

namespace Prismel
{
namespace
{
ShaderHooks s_Hooks;
}

ShaderHooks& GetShaderHooks()
{
    return s_Hooks;
}

void ResetShaderHooksForTests()
{
    s_Hooks = ShaderHooks();
}

bool GetShaderBlobData(const Shader* shader, int index, std::vector<uint8_t>& out)
{
    return s_Hooks.getBlobData && s_Hooks.getBlobData(shader, index, out);
}

std::string GetShaderNameForMessages(const Shader* shader)
{
    if (!shader || !s_Hooks.getName)
        return "<unknown shader>";
    return s_Hooks.getName(shader);
}

int GetShaderInstanceID(const Shader* shader)
{
    return shader && s_Hooks.getInstanceID ? s_Hooks.getInstanceID(shader) : 0;
}
} // namespace Prismel
