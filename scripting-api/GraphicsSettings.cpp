/*
 * Passes the per-type shader choices of scripts to the engine's graphics settings object. Each
 * accessor first looks up the record of its type through one helper, then reads or writes that
 * record in place, so nothing is cached here.
 */
#include "scripting-api/GraphicsSettings.h"

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Shaders/Shader.h"

namespace OrvaneEngine
{
namespace Rendering
{
namespace
{
BuiltinShaderSettings* SettingsOf(BuiltinShaderType type)
{
    ::GraphicsSettings* settings = GetGraphicsSettingsPtr();
    // The enum value is used as the record's index, so its numbers must keep to the engine's
    // order: DeferredReflections asks for record 1.
    return settings != nullptr ? &settings->GetBuiltinShaderSettings(static_cast<int>(type)) : nullptr;
}
} // namespace

void GraphicsSettings::SetShaderMode(BuiltinShaderType type, BuiltinShaderMode mode)
{
    if (BuiltinShaderSettings* settings = SettingsOf(type))
        settings->m_Mode = static_cast<int>(mode);
}

BuiltinShaderMode GraphicsSettings::GetShaderMode(BuiltinShaderType type)
{
    const BuiltinShaderSettings* settings = SettingsOf(type);
    return settings != nullptr ? static_cast<BuiltinShaderMode>(settings->m_Mode) : BuiltinShaderMode::UseBuiltin;
}

void GraphicsSettings::SetCustomShader(BuiltinShaderType type, ::Shader* shader)
{
    if (BuiltinShaderSettings* settings = SettingsOf(type))
        settings->m_Shader = shader;
}

::Shader* GraphicsSettings::GetCustomShader(BuiltinShaderType type)
{
    const BuiltinShaderSettings* settings = SettingsOf(type);
    return settings != nullptr ? static_cast<::Shader*>(settings->m_Shader) : nullptr;
}
} // namespace Rendering
} // namespace OrvaneEngine
