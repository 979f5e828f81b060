/*
 * Connects script shaders with the engine's shaders and its shared pass context. Instance members
 * resolve the wrapper to its native shader on each call, while the find functions go the other way
 * and wrap what they get through Of. Global setters turn an ID into a property name and write to
 * the default pass context's properties; keyword members change or read the keyword set beside
 * them.
 */
#include "scripting-api/Shader.h"

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/ScriptingStringToProperty.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "scripting-api/ComputeBuffer.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Texture.h"

#include <cstring>

namespace OrvaneEngine
{
Shader* Shader::Find(const std::string& name)
{
    // Before the script mapper exists, a lookup gives null instead of reaching into it.
    return GetScriptMapperPtr() != nullptr ? Of(GetScriptMapper().FindShader(name)) : nullptr;
}

Shader* Shader::Of(::Shader* native)
{
    if (native == nullptr)
        return nullptr;
    // The checked cast gives null if the wrapper is of another class.
    return dynamic_cast<Shader*>(static_cast<MonoObject*>(Scripting::ScriptingWrapperFor(native)));
}

::Shader& Shader::NativeShader() const
{
    // The downcast is unchecked: it relies on this wrapper being tied to a native shader. A
    // destroyed one has already raised by then.
    return static_cast<::Shader&>(ObjectRefBase::NativeObjectOrRaise(this));
}

bool Shader::get_isSupported() const
{
    return NativeShader().IsSupported();
}

Shader* Shader::FindBuiltin(const std::string& name)
{
    return Of(dynamic_object_cast<::Shader>(GetBuiltinResourceManager().GetResource(::Shader::kClassID, name.c_str())));
}

int Shader::get_maximumLOD() const
{
    return NativeShader().GetMaximumShaderLOD();
}

void Shader::set_maximumLOD(int lod) const
{
    NativeShader().SetMaximumShaderLOD(lod);
}

int Shader::get_globalMaximumLOD()
{
    return ::Shader::GetGlobalMaximumShaderLOD();
}

void Shader::set_globalMaximumLOD(int lod)
{
    ::Shader::SetGlobalMaximumShaderLOD(lod);
}

int Shader::get_renderQueue() const
{
    const Prismel::IntShader* runtime = NativeShader().GetPrismelShader();
    // A shader without a runtime form reports queue 2000.
    return runtime != nullptr ? runtime->GetRenderQueue() : 2000;
}

int Shader::get_disableBatching() const
{
    const Prismel::IntShader* runtime = NativeShader().GetPrismelShader();
    // Without a runtime form the answer is 0, batching allowed.
    return runtime != nullptr ? runtime->GetDisableBatching() : 0;
}

void Shader::WarmupAllShaders()
{
    ::WarmupAllShaders();
}

void Shader::Register()
{
    EngineClassBuilder("OrvaneEngine", "Shader").Parent(EngineClass("Object")).Sealed().CppType<Shader>();
}

// Wraps the number without looking it up, so an ID should come from PropertyToID; the -1 of a null
// name passes through unchanged.
Prismel::FastPropertyName Shader::NameOf(int nameID)
{
    Prismel::FastPropertyName name;
    name.index = nameID;
    return name;
}

int Shader::PropertyToID(const std::string* name)
{
    // Null becomes a null pointer with length 0. An empty string has a non-null pointer, so the
    // two remain distinct for the callee.
    return name != nullptr ? ScriptingStringToProperty(name->data(), name->size())
                           : ScriptingStringToProperty(nullptr, 0);
}

// Enabling, disabling and querying map the name through the same Create call, so they agree on
// which keyword it means.
void Shader::EnableKeyword(const std::string& keyword)
{
    GetDefaultPassContext().keywords.Enable(keywords::Create(keyword.c_str()));
}

void Shader::DisableKeyword(const std::string& keyword)
{
    GetDefaultPassContext().keywords.Disable(keywords::Create(keyword.c_str()));
}

bool Shader::IsKeywordEnabled(const std::string& keyword)
{
    return GetDefaultPassContext().keywords.IsEnabled(keywords::Create(keyword.c_str()));
}

void Shader::SetGlobalColor(int nameID, const Color& color)
{
    // The channels go in unconverted, r to x through a to w. SetGlobalVector also ends here, so a
    // colour conversion at this point would distort plain vectors.
    GetDefaultPassContext().properties.SetVector(NameOf(nameID), Vector4f(color.r, color.g, color.b, color.a));
}

void Shader::SetGlobalFloat(int nameID, float value)
{
    // SetGlobalInt also stores through here as a float, so integers beyond 2^24 lose precision:
    // 16777217 is stored as 16777216.
    GetDefaultPassContext().properties.SetFloat(NameOf(nameID), value);
}

void Shader::SetGlobalMatrix(int nameID, const Matrix4x4& matrix)
{
    // The script matrix has the engine's layout, column by column.
    Matrix4x4f native;
    // The copy below takes raw bytes, so the build stops if the two matrix types ever differ in
    // size.
    static_assert(sizeof(native.m_Data) == sizeof(Matrix4x4), "sixteen floats");
    std::memcpy(native.m_Data, &matrix, sizeof(native.m_Data));
    GetDefaultPassContext().properties.SetMatrix(NameOf(nameID), native);
}

void Shader::SetGlobalBuffer(const std::string& name, ComputeBuffer* buffer)
{
    // The properties receive the buffer's ID, not its pointer.
    GetDefaultPassContext().properties.SetComputeBuffer(NameOf(PropertyToID(name)), ComputeBuffer::IDOf(buffer));
}

// Liveness is tested before NativeTexture is called, so a destroyed texture clears the property
// just as null does.
void Shader::SetGlobalTexture(int nameID, Texture* texture)
{
    ::Texture* native =
        texture != nullptr && ObjectRefBase::IsNativeObjectAlive(texture) ? &texture->NativeTexture() : nullptr;
    GetDefaultPassContext().properties.SetTexture(NameOf(nameID), native);
}
} // namespace OrvaneEngine
