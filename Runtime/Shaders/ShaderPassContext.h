#pragma once
// The context handed to every pass application: the keywords enabled for the draw, the global
// shader properties (consulted after the material's own) and whether the full stencil state is
// set. The process keeps one shared context; rendering code copies it into local ones.
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstdint>

struct ShaderPassContext
{
    uint32_t m_FirstWord = 0; // copied with the context, read by its users only
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties{kMemShader};
    // When clear, pass application only hands the stencil reference value to the device.
    uint8_t m_SetStencilState = 1;

    ShaderPassContext() = default;
    ShaderPassContext(const ShaderPassContext&) = delete;
    ShaderPassContext& operator=(const ShaderPassContext&) = delete;

    // Everything but the stencil flag.
    void CopyFrom(const ShaderPassContext& other);
};

// The shared context, created at start-up (or when first asked for) and destroyed at shutdown.
ShaderPassContext& GetDefaultPassContext();
// Tests only: empty keywords and properties, stencil flag 1.
void ResetSharedPassContextForTests();
