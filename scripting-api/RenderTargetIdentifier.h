#pragma once
// RenderTargetIdentifier: how a command buffer names a render target: a built-in target of the
// camera that replays it, a temporary texture of the buffer by property name, or a render
// texture object. Converted implicitly from each, as a value of 12 bytes.
#include <cstdint>
#include <string>

struct RenderTextureParam;

namespace OrvaneEngine
{
class RenderTexture;
namespace Rendering
{
// 1 to 14 name a camera's own targets; 0 is none.
enum class BuiltinRenderTextureType : int
{
    None = 0,
    CurrentActive = 1,
    CameraTarget = 2,
    Depth = 3,
    DepthNormals = 4,
    ResolvedDepth = 5,
    PrepassNormalsSpec = 6,
    PrepassLight = 7,
    PrepassLightSpec = 8,
    GBuffer0 = 10,
    GBuffer1 = 11,
    GBuffer2 = 12,
    GBuffer3 = 13,
    Reflections = 14,
};

struct RenderTargetIdentifier
{
    RenderTargetIdentifier(BuiltinRenderTextureType type) : m_Type(static_cast<int>(type)) {}
    RenderTargetIdentifier(const std::string& propertyName);
    RenderTargetIdentifier(const char* propertyName) : RenderTargetIdentifier(std::string(propertyName)) {}
    RenderTargetIdentifier(int nameID) : m_NameID(nameID) {}
    // Instance ID 0 for a null or destroyed texture.
    RenderTargetIdentifier(const RenderTexture* texture);

    // What the engine's command buffer takes.
    RenderTextureParam ToEngine() const;

    int32_t m_Type = 0;
    int32_t m_NameID = -1;
    int32_t m_InstanceID = 0;
};
static_assert(sizeof(RenderTargetIdentifier) == 12, "a target identifier is three 32-bit words");
} // namespace Rendering
} // namespace OrvaneEngine
