/*
 * Forwards a script's kernel lookups, parameter values, bindings and dispatches to the native
 * compute shader. Names are turned into a property ID and then into the engine's property name
 * before they reach the native object. Arrays go through SetValues, which limits their length,
 * while single values are sent with a fixed size. The native shader is resolved anew on each call,
 * so a destroyed one raises instead of being used through a stale pointer.
 */
#include "scripting-api/ComputeShader.h"

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "scripting-api/ComputeBuffer.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/ScriptWrapperOf.h"
#include "scripting-api/Shader.h"
#include "scripting-api/Texture.h"

#include <algorithm>
#include <climits>

namespace OrvaneEngine
{
ComputeShader* ComputeShader::Of(::ComputeShader* native)
{
    return ScriptWrapperOf<ComputeShader>(native);
}

::ComputeShader& ComputeShader::NativeRef() const
{
    return static_cast<::ComputeShader&>(ObjectRefBase::NativeObjectOrRaise(this));
}

int ComputeShader::FindKernel(const std::string& name) const
{
    return NativeRef().FindKernel(Shader::NameOf(Shader::PropertyToID(name)));
}

void ComputeShader::SetValues(const std::string& name, const void* data, size_t bytes) const
{
    ::ComputeShader& native = NativeRef();
    const Prismel::FastPropertyName property = Shader::NameOf(Shader::PropertyToID(name));
    // An array longer than its parameter would run into the values after it.
    const int64_t size = native.GetValueParamByteSize(property);
    // A negative size sets no limit here. With a 16-byte parameter, five floats (20 bytes) are cut
    // to 16, while three floats stay at 12.
    if (size >= 0)
        bytes = std::min<size_t>(bytes, static_cast<size_t>(size));
    // The native call takes an int length, so a size above INT_MAX is capped before the cast could
    // turn it negative.
    native.SetValueParam(property, static_cast<int>(std::min<size_t>(bytes, INT_MAX)), data);
}

void ComputeShader::SetFloat(const std::string& name, float value) const
{
    NativeRef().SetValueParam(Shader::NameOf(Shader::PropertyToID(name)), 4, &value);
}

void ComputeShader::SetInt(const std::string& name, int value) const
{
    NativeRef().SetValueParam(Shader::NameOf(Shader::PropertyToID(name)), 4, &value);
}

void ComputeShader::SetVector(const std::string& name, const Vector4& value) const
{
    // Copied out so that the 16 bytes are x, y, z, w in that order, whatever the layout of
    // Vector4.
    const float values[4] = {value.x, value.y, value.z, value.w};
    NativeRef().SetValueParam(Shader::NameOf(Shader::PropertyToID(name)), 16, values);
}

void ComputeShader::SetFloats(const std::string& name, const std::vector<float>& values) const
{
    SetValues(name, values.data(), values.size() * sizeof(float));
}

void ComputeShader::SetInts(const std::string& name, const std::vector<int>& values) const
{
    SetValues(name, values.data(), values.size() * sizeof(int));
}

void ComputeShader::SetTexture(int kernelIndex, const std::string& name, Texture* texture) const
{
    ::ComputeShader& native = NativeRef();
    if (texture == nullptr)
        ObjectRefBase::RaiseNullReference();
    ::Texture& image = texture->NativeTexture();
    native.SetTextureParam(static_cast<unsigned>(kernelIndex), Shader::NameOf(Shader::PropertyToID(name)),
                           image.GetTextureID(), image.GetDimension());
}

void ComputeShader::SetBuffer(int kernelIndex, const std::string& name, ComputeBuffer* buffer) const
{
    ::ComputeShader& native = NativeRef();
    if (buffer == nullptr)
        throw System::NullReferenceException("GetRef");
    // GetBufferID raises the same GetRef exception for a disposed buffer that the check above
    // raises for a null one.
    native.SetBufferParam(static_cast<unsigned>(kernelIndex), Shader::NameOf(Shader::PropertyToID(name)),
                          buffer->GetBufferID());
}

void ComputeShader::Dispatch(int kernelIndex, int threadGroupsX, int threadGroupsY, int threadGroupsZ) const
{
    // A failed FindKernel gives -1, which becomes 4294967295 here and so counts as out of range
    // rather than as a real kernel.
    NativeRef().DispatchComputeShader(static_cast<unsigned>(kernelIndex), threadGroupsX, threadGroupsY, threadGroupsZ);
}

void ComputeShader::Register()
{
    EngineClassBuilder("OrvaneEngine", "ComputeShader").Parent(EngineClass("Object")).Sealed().CppType<ComputeShader>();
}
} // namespace OrvaneEngine
