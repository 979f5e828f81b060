#pragma once
// The compute operations of a device client: serializing, each becomes a command that the
// worker runs on the real device's compute operations; otherwise each is forwarded at once.
// Programs and constant buffers are client handles standing for the real ones, which may not
// exist yet when the handle is given out.
#include "Runtime/GfxDevice/GfxComputeDevice.h"

#include <cstdint>
#include <unordered_map>

class GfxDeviceClient;
struct ClientComputeConstantBuffer;
struct ClientComputeProgram;

class ThreadedComputeDevice : public GfxComputeDevice
{
public:
    // `real` is the real device's compute operations, used directly while not serializing.
    ThreadedComputeDevice(GfxDeviceClient& client, GfxComputeDevice& real);
    // Frees the handles nobody destroyed (the worker has stopped by then).
    ~ThreadedComputeDevice() override;

    // Serializing, the handle is made at once and the program on the worker; a program the
    // real device refuses then shows only in what its resolve reports. Not serializing, a
    // refused program gives a null handle.
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    // Synchronous: the lists are filled when it returns.
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeShaderKernel& kernel,
                                        std::vector<ComputeShaderCB>& constantBuffers,
                                        std::vector<ComputeShaderParam>& uniforms, bool resolved) override;
    // The value is copied: the caller may change it once this returns.
    void SetComputeUniform(ComputeProgramHandle program, const ComputeShaderParam& param, size_t byteSize,
                           const void* data) override;
    // The handles are the client's; each stands for the real buffer made for it.
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* handles) override;
    void DestroyComputeConstantBuffers(int count, ComputeBufferID* handles) override;
    // The bytes every listed buffer covers are copied.
    void UpdateComputeConstantBuffers(int count, const ComputeBufferID* handles, uint32_t dirtyMask,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int* bindPoints) override;
    void UpdateComputeResources(int textureCount, const TextureID* textures, const int* textureBindPoints,
                                const uint32_t* samplers, int bufferCount, const ComputeBufferID* buffers,
                                const int* bufferBindPoints, const ComputeBufferCounter* bufferCounters,
                                int targetCount, const ComputeBufferID* targetBuffers, const TextureID* targetTextures,
                                const uint32_t* targetBindPoints, const ComputeBufferCounter* targetCounters) override;
    void DispatchComputeProgram(ComputeProgramHandle program, int x, int y, int z) override;

    // Compute buffers are named by process-wide ids: they pass through unchanged.
    void CreateComputeBuffer(ComputeBufferID id, uint32_t count, uint32_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID id) override;
    // The contents are copied.
    void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size) override;
    // Synchronous: the bytes are written when it returns.
    bool GetComputeBufferData(ComputeBufferID id, void* out, size_t size) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                uint32_t destinationOffset) override;

private:
    ClientComputeConstantBuffer* FindConstantBuffer(ComputeBufferID handle) const;

    GfxDeviceClient& m_Client;
    GfxComputeDevice& m_Real;
    // Client constant-buffer handles (numbered by this device) and what they stand for.
    std::unordered_map<uint32_t, ClientComputeConstantBuffer*> m_ConstantBuffers;
    uint32_t m_NextConstantBuffer = 0;
};
