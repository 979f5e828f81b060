// Compute shaders arrive in bundles: any bytes are read as one (streamed, byte-swapped, or
// checked against the class's own tree), awakened on a device with compute, and every name it
// holds is set with values of several sizes before each kernel is dispatched. Counts, offsets
// and sizes are outside input: nothing may be read or written past a buffer.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1, bit 3 an OpenGL ES device
// at level 3 instead of Metal), then the shader's data.
#include "FuzzObjectReads.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

namespace ComputeShaderFuzz
{
// Makes every program; binds and dispatches nothing.
class NullComputeDevice : public GfxComputeDevice
{
public:
    ComputeProgramHandle CreateComputeProgram(const uint8_t*, size_t) override { return ComputeProgramHandle{this}; }
    void DestroyComputeProgram(ComputeProgramHandle& program) override { program = ComputeProgramHandle(); }
    void ResolveComputeProgramResources(ComputeProgramHandle, ComputeShaderKernel&, std::vector<ComputeShaderCB>&,
                                        std::vector<ComputeShaderParam>&, bool) override
    {
    }
    void SetComputeUniform(ComputeProgramHandle, const ComputeShaderParam&, size_t, const void*) override {}
    void CreateComputeConstantBuffers(int count, const uint32_t*, ComputeBufferID* handles) override
    {
        for (int i = 0; i < count; ++i)
            handles[i] = ComputeBufferID(i + 1);
    }
    void DestroyComputeConstantBuffers(int, ComputeBufferID*) override {}
    void UpdateComputeConstantBuffers(int count, const ComputeBufferID*, uint32_t, const uint8_t* data,
                                      const uint32_t* sizes, const uint32_t* offsets, const int*) override
    {
        // Touch every byte the shader says it holds.
        uint8_t sum = 0;
        for (int i = 0; i < count; ++i)
            for (uint32_t b = 0; b < sizes[i]; ++b)
                sum = static_cast<uint8_t>(sum + data[offsets[i] + b]);
        m_Touched = sum;
    }
    void UpdateComputeResources(int, const TextureID*, const int*, const uint32_t*, int, const ComputeBufferID*,
                                const int*, const ComputeBufferCounter*, int, const ComputeBufferID*, const TextureID*,
                                const uint32_t*, const ComputeBufferCounter*) override
    {
    }
    void DispatchComputeProgram(ComputeProgramHandle, int, int, int) override {}
    void CreateComputeBuffer(ComputeBufferID, uint32_t, uint32_t, uint32_t) override {}
    void DestroyComputeBuffer(ComputeBufferID) override {}
    void SetComputeBufferData(ComputeBufferID, const void*, size_t) override {}
    bool GetComputeBufferData(ComputeBufferID, void*, size_t) override { return false; }
    void CopyComputeBufferCount(ComputeBufferID, ComputeBufferID, uint32_t) override {}

private:
    // Written, so that the reads above are not dropped: a bad offset shows as an overrun.
    volatile uint8_t m_Touched = 0;
};

class ComputeDevice : public RecordingGfxDevice
{
public:
    GfxComputeDevice* GetComputeDevice() override { return &compute; }
    NullComputeDevice compute;
};

ComputeDevice* StartOnce()
{
    static ComputeDevice* device = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel();
        if (!Prismel::CommonPropertyNames::IsInitialized())
            Prismel::CommonPropertyNames::StaticInitialize();
        GetGraphicsCaps().hasComputeShaders = true;
        GetGraphicsCaps().gles.level = kGfxLevelES31;
        auto* made = new ComputeDevice();
        SetGfxDevice(made);
        return made;
    }();
    return device;
}
} // namespace ComputeShaderFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ComputeShaderFuzz;
    ComputeDevice* device = StartOnce();
    if (size < 1)
        return 0;
    device->ClearCalls();
    device->SetRendererForTests((data[0] & 8) ? kGfxRendererOpenGLES3x : kGfxRendererMetal);
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    auto* shader =
        static_cast<ComputeShader*>(Object::Produce(ComputeShader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    FuzzObjectReads::Read(*shader, bytes, data[0] & 3, (data[0] & 4) != 0);
    shader->AwakeFromLoad(kDefaultAwakeFromLoad);

    const uint8_t values[64] = {};
    ComputeShaderVariant& variant = *shader->GetCompatibleVariant(kGfxRendererCurrentDevice, 0);
    for (const ComputeShaderCB& cb : variant.constantBuffers)
        for (const ComputeShaderParam& param : cb.params)
            for (int count : {4, 16, 64, -1})
                shader->SetValueParam(param.name, count, values);
    for (size_t k = 0; k < variant.kernels.size(); ++k)
    {
        const ComputeShaderKernel& kernel = variant.kernels[k];
        for (const ComputeShaderResource& texture : kernel.textures)
            shader->SetTextureParam(static_cast<unsigned>(k), texture.name, TextureID(3), kTexDim2D);
        for (const ComputeShaderResource& buffer : kernel.outBuffers)
        {
            shader->SetTextureParam(static_cast<unsigned>(k), buffer.name, TextureID(4), kTexDim2D);
            shader->SetBufferParam(static_cast<unsigned>(k), buffer.name, ComputeBufferID(5));
        }
        shader->DispatchComputeShader(static_cast<unsigned>(k), 1, 1, 1);
    }
    shader->FindKernel(Prismel::FastPropertyName("CSMain"));
    shader->MainThreadCleanup();
    delete_object_internal(shader);
    return 0;
}
