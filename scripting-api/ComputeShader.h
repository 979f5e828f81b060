#pragma once
// ComputeShader: the script face of a compute shader asset, its wrapper class. Kernels are
// numbered in the order of the variant that suits the device; values are set by property
// name into the kernels' constant buffers and loose uniforms, textures and buffers per kernel,
// then a kernel is dispatched. A destroyed asset raises the null-reference exception.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Vector4.h"

#include <string>
#include <vector>

class ComputeShader;

namespace OrvaneEngine
{
class ComputeBuffer;
class Texture;

class ComputeShader : public Object
{
public:
    ComputeShader() = default;
    ComputeShader(const ComputeShader&) = delete;
    ComputeShader& operator=(const ComputeShader&) = delete;

    // The wrapper of a native compute shader (made on first call); null for null.
    static ComputeShader* Of(::ComputeShader* native);
    // The native shader, or the null-reference exception.
    ::ComputeShader& NativeRef() const;

    // -1 when no kernel has the name.
    int FindKernel(const std::string& name) const;
    void SetFloat(const std::string& name, float value) const;
    void SetInt(const std::string& name, int value) const;
    void SetVector(const std::string& name, const Vector4& value) const;
    // Packed values, at most as many bytes as the parameter holds.
    void SetFloats(const std::string& name, const std::vector<float>& values) const;
    void SetInts(const std::string& name, const std::vector<int>& values) const;
    // A null or destroyed texture raises the null-reference exception.
    void SetTexture(int kernelIndex, const std::string& name, Texture* texture) const;
    // A null or disposed buffer raises "NullReferenceException: GetRef".
    void SetBuffer(int kernelIndex, const std::string& name, ComputeBuffer* buffer) const;
    // Failures (no compute, a kernel out of range or without a program) are logged.
    void Dispatch(int kernelIndex, int threadGroupsX, int threadGroupsY, int threadGroupsZ) const;

    static void Register();

private:
    void SetValues(const std::string& name, const void* data, size_t bytes) const;
};
} // namespace OrvaneEngine
