#pragma once
// The compute operations of a graphics device, as compute shaders and compute buffers use
// them: programs made from a kernel's code, their resources resolved against what the kernel
// describes, constant buffers, storage buffers and dispatches. A device without compute has
// none (GfxDevice::GetComputeDevice answers null).
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct ComputeBufferCounter;
struct ComputeShaderCB;
struct ComputeShaderKernel;
struct ComputeShaderParam;

// A device compute program; null when the device could not make it.
struct ComputeProgramHandle
{
    void* object = nullptr;
    explicit operator bool() const { return object != nullptr; }
};

class GfxComputeDevice
{
public:
    virtual ~GfxComputeDevice() = default;

    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) = 0;
    // Clears the handle.
    virtual void DestroyComputeProgram(ComputeProgramHandle& program) = 0;
    // May rewrite the kernel's resource lists and append constant-buffer descriptions; fills
    // the loose values of the program into `uniforms`.
    virtual void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeShaderKernel& kernel,
                                                std::vector<ComputeShaderCB>& constantBuffers,
                                                std::vector<ComputeShaderParam>& uniforms, bool resolved) = 0;
    virtual void SetComputeUniform(ComputeProgramHandle program, const ComputeShaderParam& param, size_t byteSize,
                                   const void* data) = 0;
    virtual void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* handles) = 0;
    virtual void DestroyComputeConstantBuffers(int count, ComputeBufferID* handles) = 0;
    virtual void UpdateComputeConstantBuffers(int count, const ComputeBufferID* handles, uint32_t dirtyMask,
                                              const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                              const int* bindPoints) = 0;
    // Textures (unit in the low 16 bits, built-in sampler in the high 16 of `samplers`), read
    // buffers, and random-write targets (top bit of the bind point: a texture).
    virtual void UpdateComputeResources(int textureCount, const TextureID* textures, const int* textureBindPoints,
                                        const uint32_t* samplers, int bufferCount, const ComputeBufferID* buffers,
                                        const int* bufferBindPoints, const ComputeBufferCounter* bufferCounters,
                                        int targetCount, const ComputeBufferID* targetBuffers,
                                        const TextureID* targetTextures, const uint32_t* targetBindPoints,
                                        const ComputeBufferCounter* targetCounters) = 0;
    virtual void DispatchComputeProgram(ComputeProgramHandle program, int x, int y, int z) = 0;

    virtual void CreateComputeBuffer(ComputeBufferID id, uint32_t count, uint32_t stride, uint32_t flags) = 0;
    virtual void DestroyComputeBuffer(ComputeBufferID id) = 0;
    virtual void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size) = 0;
    virtual bool GetComputeBufferData(ComputeBufferID id, void* out, size_t size) = 0;
    virtual void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                        uint32_t destinationOffset) = 0;
};

// Every override of the interface above, for the classes that implement it: one list, so an
// operation added or changed is changed for every device at once. A class states what its
// operations do beyond the interface's words in a comment beside the expansion.
#define GFX_COMPUTE_DEVICE_OVERRIDES                                                                                   \
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override;                              \
    void DestroyComputeProgram(ComputeProgramHandle& program) override;                                                \
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeShaderKernel& kernel,                     \
                                        std::vector<ComputeShaderCB>& constantBuffers,                                 \
                                        std::vector<ComputeShaderParam>& uniforms, bool resolved) override;            \
    void SetComputeUniform(ComputeProgramHandle program, const ComputeShaderParam& param, size_t byteSize,             \
                           const void* data) override;                                                                 \
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* handles) override;            \
    void DestroyComputeConstantBuffers(int count, ComputeBufferID* handles) override;                                  \
    void UpdateComputeConstantBuffers(int count, const ComputeBufferID* handles, uint32_t dirtyMask,                   \
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,             \
                                      const int* bindPoints) override;                                                 \
    void UpdateComputeResources(int textureCount, const TextureID* textures, const int* textureBindPoints,             \
                                const uint32_t* samplers, int bufferCount, const ComputeBufferID* buffers,             \
                                const int* bufferBindPoints, const ComputeBufferCounter* bufferCounters,               \
                                int targetCount, const ComputeBufferID* targetBuffers,                                 \
                                const TextureID* targetTextures, const uint32_t* targetBindPoints,                     \
                                const ComputeBufferCounter* targetCounters) override;                                  \
    void DispatchComputeProgram(ComputeProgramHandle program, int x, int y, int z) override;                           \
    void CreateComputeBuffer(ComputeBufferID id, uint32_t count, uint32_t stride, uint32_t flags) override;            \
    void DestroyComputeBuffer(ComputeBufferID id) override;                                                            \
    void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size) override;                             \
    bool GetComputeBufferData(ComputeBufferID id, void* out, size_t size) override;                                    \
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t destinationOffset)       \
        override
