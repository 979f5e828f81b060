#pragma once
// OrvaneEngine.Rendering.GraphicsSettings: the built-in shader choices of the graphics
// settings, per built-in shader type (deferred shading, deferred reflections, legacy deferred
// lighting): disabled, built in, or a custom shader. Without graphics settings reads give the
// built-in mode and no shader, and writes go nowhere.
class Shader;

namespace OrvaneEngine
{
namespace Rendering
{
enum class BuiltinShaderType : int
{
    DeferredShading = 0,
    DeferredReflections = 1,
    LegacyDeferredLighting = 2,
};

enum class BuiltinShaderMode : int
{
    Disabled = 0,
    UseBuiltin = 1,
    UseCustom = 2,
};

class GraphicsSettings
{
public:
    static void SetShaderMode(BuiltinShaderType type, BuiltinShaderMode mode);
    static BuiltinShaderMode GetShaderMode(BuiltinShaderType type);
    static void SetCustomShader(BuiltinShaderType type, ::Shader* shader);
    static ::Shader* GetCustomShader(BuiltinShaderType type);
};
} // namespace Rendering
} // namespace OrvaneEngine
