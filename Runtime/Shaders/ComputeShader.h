#pragma once
// What a compute shader's variant says about its kernels: the constant buffers, textures,
// samplers, read buffers and random-write targets each kernel binds, and the values of each
// constant buffer. The device fills the bind points from the compiled program where the
// variant left them open.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxComputeDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <cstdint>
#include <memory>
#include <vector>

#define ORVANE_COMPUTE_RECORD(NAME)                                                                                    \
    static const char* GetTypeString()                                                                                 \
    {                                                                                                                  \
        return NAME;                                                                                                   \
    }                                                                                                                  \
    static constexpr bool MightContainPPtr()                                                                           \
    {                                                                                                                  \
        return false;                                                                                                  \
    }                                                                                                                  \
    static constexpr bool AllowTransferOptimization()                                                                  \
    {                                                                                                                  \
        return false;                                                                                                  \
    }                                                                                                                  \
    template<class TransferFunction>                                                                                   \
    void Transfer(TransferFunction& transfer);

struct ComputeBufferCounter
{
    int32_t bindpoint = -1;
    int32_t offset = -1;
    ORVANE_COMPUTE_RECORD("ComputeBufferCounter")
};

struct ComputeShaderResource
{
    Prismel::FastPropertyName name;
    Prismel::FastPropertyName generatedName;
    int32_t bindPoint = 0;
    ComputeBufferCounter counter;
    ORVANE_COMPUTE_RECORD("ComputeShaderResource")
};

struct ComputeShaderBuiltinSampler
{
    int32_t sampler = 0; // built-in sampler state (4: the texture's own)
    int32_t bindPoint = 0;
    ORVANE_COMPUTE_RECORD("ComputeShaderBuiltinSampler")
};

// A value: inside a constant buffer `offset` is its byte offset; a loose uniform of a
// program keeps its location there.
struct ComputeShaderParam
{
    Prismel::FastPropertyName name;
    int32_t type = 0; // a ShaderParamType
    int32_t offset = 0;
    int32_t arraySize = 1;
    int32_t rowCount = 1;
    int32_t colCount = 1;
    ORVANE_COMPUTE_RECORD("ComputeShaderParam")
};

struct ComputeShaderCB
{
    Prismel::FastPropertyName name;
    int32_t byteSize = 0;
    std::vector<ComputeShaderParam> params;
    ORVANE_COMPUTE_RECORD("ComputeShaderCB")
};

struct ComputeShaderKernel
{
    Prismel::FastPropertyName name;
    std::vector<ComputeShaderResource> cbs; // bind point per constant buffer the kernel uses
    std::vector<ComputeShaderResource> textures;
    std::vector<ComputeShaderBuiltinSampler> builtinSamplers; // one per texture
    std::vector<ComputeShaderResource> inBuffers;
    std::vector<ComputeShaderResource> outBuffers; // random-write buffers and images
    std::vector<uint8_t> code;
    ORVANE_COMPUTE_RECORD("ComputeShaderKernel")
};

struct ComputeShaderVariant
{
    int32_t targetRenderer = 0; // a GfxDeviceRenderer
    int32_t targetLevel = 0;    // a GfxDeviceLevelGL, on the OpenGL family only
    std::vector<ComputeShaderKernel> kernels;
    std::vector<ComputeShaderCB> constantBuffers;
    bool resourcesResolved = false;
    ORVANE_COMPUTE_RECORD("ComputeShaderVariant")
};

#undef ORVANE_COMPUTE_RECORD

// The largest constant buffer a variant may declare: 4,096 four-float registers, as much as
// one uniform block holds on the devices the engine targets; a larger one is dropped at load
// rather than sizing the data block from a bundle's bytes.
constexpr int32_t kMaxComputeConstantBufferBytes = 64 * 1024;

enum
{
    kMaxComputeResources = 16, // per list of a kernel, and constant buffers per variant
    kComputeWriteTargetIsTexture = 0x80000000u,
    // Asks GetCompatibleVariant for the current device's renderer.
    kGfxRendererCurrentDevice = 21,
};

// What a kernel of the chosen variant binds, indexed by the position in its lists.
struct ComputeKernelRuntimeData
{
    ComputeProgramHandle program;
    int cbBindPoints[kMaxComputeResources];
    int textureBindPoints[kMaxComputeResources];
    TextureID textures[kMaxComputeResources];
    TextureDimension textureDimensions[kMaxComputeResources];
    uint32_t builtinSamplers[kMaxComputeResources];
    int inBufferBindPoints[kMaxComputeResources];
    ComputeBufferCounter inBufferCounters[kMaxComputeResources];
    ComputeBufferID inBuffers[kMaxComputeResources];
    uint32_t outBindPoints[kMaxComputeResources];
    ComputeBufferCounter outCounters[kMaxComputeResources];
    ComputeBufferID outBuffers[kMaxComputeResources];
    TextureID outTextures[kMaxComputeResources];
    TextureDimension outTextureDimensions[kMaxComputeResources];
    std::vector<ComputeShaderParam> uniforms;

    ComputeKernelRuntimeData();
};

// The asset of precompiled compute kernels: at load the variant for the current device is
// chosen, one device program made per kernel and one constant buffer per description; then
// values, textures and buffers are set by name and kernels dispatched.
class ComputeShader : public NamedObject
{
    ORVANE_DECLARE_OBJECT(ComputeShader, NamedObject, 72, "ComputeShader")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    ComputeShader(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ComputeShader() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override { DestroyRuntimeDataMainThread(); }

    void CreateRuntimeData();
    void DestroyRuntimeDataMainThread();
    void DestroyRuntimeDataWorkerThread();

    // Never null: a new empty variant is appended when none suits.
    ComputeShaderVariant* GetCompatibleVariant(int renderer, int level);
    // The first kernel of that name, or -1.
    int FindKernel(const Prismel::FastPropertyName& name);
    void SetValueParam(const Prismel::FastPropertyName& name, int byteCount, const void* data);
    // The bytes the named value holds (4 per element of each row, column and array entry) as
    // SetValueParam would find it; -1 when no constant buffer or loose uniform has the name.
    int64_t GetValueParamByteSize(const Prismel::FastPropertyName& name);
    void SetTextureParam(unsigned kernelIndex, const Prismel::FastPropertyName& name, TextureID texture,
                         TextureDimension dimension);
    void SetBufferParam(unsigned kernelIndex, const Prismel::FastPropertyName& name, ComputeBufferID buffer);
    void DispatchComputeShader(unsigned kernelIndex, int threadGroupsX, int threadGroupsY, int threadGroupsZ);

    std::vector<ComputeShaderVariant>& GetVariants() { return m_Variants; }
    int GetKernelCount() const { return m_KernelCount; }
    const ComputeKernelRuntimeData* GetKernels() const { return m_Kernels.get(); }
    uint32_t GetDirtyMask() const { return m_DirtyMask; }
    uint32_t GetConstantBufferDataSize() const { return m_CBDataSize; }
    const uint8_t* GetConstantBufferData() const { return m_CBData.get(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // Drops variants past the limits of the runtime tables, with one error naming the asset.
    void DropVariantsPastLimits();

    std::vector<ComputeShaderVariant> m_Variants;
    std::unique_ptr<ComputeKernelRuntimeData[]> m_Kernels;
    int m_KernelCount = 0;
    std::unique_ptr<uint8_t[]> m_CBData;
    uint32_t m_CBDataSize = 0;
    uint32_t m_DirtyMask = 0;
    uint32_t m_CBOffsets[kMaxComputeResources] = {};
    uint32_t m_CBSizes[kMaxComputeResources] = {};
    ComputeBufferID m_CBHandles[kMaxComputeResources] = {};
    int m_CBCount = 0; // constant buffers the device objects were made for
};

// A device buffer compute kernels read and write; its owner is the script wrapper.
class ComputeBuffer
{
public:
    ComputeBuffer(uint32_t count, uint32_t stride, uint32_t typeFlags);
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    void ReloadToGfxDevice();
    void UnloadFromGfxDevice();
    // At most count x stride bytes, in whole elements.
    void SetData(const void* data, size_t size);
    void GetData(void* data, size_t size);
    static void CopyCount(ComputeBuffer* source, ComputeBuffer* destination, unsigned destinationOffset);

    ComputeBufferID GetBufferHandle() const { return m_BufferID; }
    uint32_t GetCount() const { return m_Count; }
    uint32_t GetStride() const { return m_Stride; }
    // Every live buffer, in creation order.
    static size_t LiveCountForTests();

private:
    size_t BytesFor(size_t size) const;

    uint32_t m_Count;
    uint32_t m_Stride;
    uint32_t m_TypeFlags;
    ComputeBufferID m_BufferID;
    ComputeBuffer* m_Previous = nullptr;
    ComputeBuffer* m_Next = nullptr;
};

void RegisterClass_ComputeShader();
