#include "Runtime/Shaders/ShaderPassContext.h"

#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// Order -1: before the registries of order 0, which may read it.
RuntimeStatic<ShaderPassContext> g_SharedPassContext(kMemShader, alignof(ShaderPassContext), "Shaders",
                                                     "SharedPassContext",
                                                     RuntimeStatic<ShaderPassContext>::kInitializeAtRuntimeInit, -1);
} // namespace

void ShaderPassContext::CopyFrom(const ShaderPassContext& other)
{
    m_FirstWord = other.m_FirstWord;
    keywords = other.keywords;
    properties.CopyFrom(other.properties);
}

ShaderPassContext& GetDefaultPassContext()
{
    // Outside start-up and shutdown (tools, tests) the context is made when first asked for.
    if (!g_SharedPassContext.IsInitialized())
        g_SharedPassContext.Initialize();
    return *g_SharedPassContext;
}

void ResetSharedPassContextForTests()
{
    g_SharedPassContext.Destroy();
    g_SharedPassContext.Initialize();
}
