#include "Runtime/GI/GIUtils.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"

void GetMetaShaderPass(const Orvane::Material& material, const Prismel::Pass*& pass, int& passIndex)
{
    pass = nullptr;
    passIndex = -1;
    const Shader* shader = material.GetShader();
    if (shader == nullptr || shader->GetPrismelShader() == nullptr)
        return;
    const Prismel::SubShader* subShader = shader->GetPrismelShader()->GetActiveSubShaderPtr();
    if (subShader == nullptr)
        return;
    // From the last: a shader that adds its own meta pass after an inherited one means its own.
    for (int i = subShader->GetPassCount() - 1; i >= 0; --i)
    {
        const Prismel::Pass* candidate = subShader->GetPass(i);
        if (candidate != nullptr && candidate->GetLightMode() == Prismel::kPassMeta)
        {
            pass = candidate;
            passIndex = i;
            return;
        }
    }
}

int GetMetaShaderPassIndex(const Orvane::Material& material)
{
    const Prismel::Pass* pass = nullptr;
    int index = -1;
    GetMetaShaderPass(material, pass, index);
    return index;
}
