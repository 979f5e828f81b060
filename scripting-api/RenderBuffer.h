#pragma once
// RenderBuffer: a colour or depth buffer of a render texture or a display surface, by the
// texture's instance ID (0 for a display) and the native buffer.
#include <cstdint>

namespace OrvaneEngine
{
struct RenderBuffer
{
    int32_t m_RenderTextureInstanceID = 0;
    intptr_t m_BufferPtr = 0;
};
} // namespace OrvaneEngine
