/*
 * Picks the shader variant that fits the current graphics device and turns it into the bind
 * tables, constant buffer bytes and program handles that a dispatch passes on. AwakeFromLoad
 * discards old runtime data, filters the loaded variants and builds anew. Setters then fill the
 * tables and a CPU copy of the constants, which go to the device in DispatchComputeShader; values
 * outside constant buffers are sent at once. The second half keeps compute buffers in a linked
 * list with their device counterparts, and the Transfer functions at the end define the stored
 * field order.
 */
#include "Runtime/Shaders/ComputeShader.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
bool IsOpenGLFamily(int renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

// ES levels 1 to 4 and desktop levels 6 to 13 are the groups within which GetCompatibleVariant may
// fall back to a lower level. Level 5 is in neither, so a variant at that level is found only by
// an exact match.
bool IsESLevel(int level)
{
    return level >= 1 && level <= 4;
}

bool IsDesktopLevel(int level)
{
    return level >= 6 && level <= 13;
}

// Null when there is no graphics device. Callers test the result, so shaders and buffers can exist
// without one.
GfxComputeDevice* CurrentComputeDevice()
{
    return IsGfxDevice() ? GetGfxDevice().GetComputeDevice() : nullptr;
}

template<class List>
bool FitsTable(const List& list)
{
    return list.size() <= static_cast<size_t>(kMaxComputeResources);
}
} // namespace

// A constant buffer bind point of -1 means the kernel does not use that buffer, and the dispatch
// relies on it when clearing dirty bits. The other tables need no such mark, because the dispatch
// passes their used lengths.
ComputeKernelRuntimeData::ComputeKernelRuntimeData()
{
    for (int i = 0; i < static_cast<int>(kMaxComputeResources); ++i)
    {
        cbBindPoints[i] = -1;
        textureBindPoints[i] = 0;
        textureDimensions[i] = kTexDim2D;
        builtinSamplers[i] = 0;
        inBufferBindPoints[i] = 0;
        outBindPoints[i] = 0;
        outTextureDimensions[i] = kTexDim2D;
    }
}

ComputeShader::ComputeShader(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

// Frees the CPU-side memory only; programs and constant buffers on the device are released by
// DestroyRuntimeDataMainThread.
ComputeShader::~ComputeShader()
{
    DestroyRuntimeDataWorkerThread();
}

void ComputeShader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // This half must run first: it finds the device programs through m_Kernels, which the worker
    // half frees.
    DestroyRuntimeDataMainThread();
    DestroyRuntimeDataWorkerThread();
    // Filtering comes before building, so the constant buffer sizes that CreateRuntimeData adds up
    // are within their limit.
    DropVariantsPastLimits();
    CreateRuntimeData();
}

void ComputeShader::DropVariantsPastLimits()
{
    // The runtime tables hold 16 entries: a variant that needs more cannot be bound, nor can a
    // parameter placed before its buffer. A constant buffer larger than any device's would only
    // make the data block a bundle's bytes ask for (16 of up to 2 GB each, zero-filled).
    bool dropped = false;
    auto pastLimits = [](const ComputeShaderVariant& variant)
    {
        if (!FitsTable(variant.constantBuffers))
            return true;
        for (const ComputeShaderCB& cb : variant.constantBuffers)
        {
            // A size of exactly the limit is kept. A negative size also passes here and counts as
            // an empty buffer later.
            if (cb.byteSize > kMaxComputeConstantBufferBytes)
                return true;
            for (const ComputeShaderParam& param : cb.params)
                if (param.offset < 0)
                    return true;
        }
        for (const ComputeShaderKernel& kernel : variant.kernels)
            if (!FitsTable(kernel.cbs) || !FitsTable(kernel.textures) || !FitsTable(kernel.builtinSamplers) ||
                !FitsTable(kernel.inBuffers) || !FitsTable(kernel.outBuffers))
                return true;
        return false;
    };
    const size_t before = m_Variants.size();
    // remove_if keeps the order of the remaining variants, which matters because
    // GetCompatibleVariant takes the first match.
    m_Variants.erase(std::remove_if(m_Variants.begin(), m_Variants.end(), pastLimits), m_Variants.end());
    dropped = m_Variants.size() != before;
    if (dropped)
        ErrorStringObject(Format("Compute shader '%s': %zu variant(s) dropped: more than 16 constant buffers or "
                                 "resources of one kind, a constant buffer over 64 KB, or a parameter at a "
                                 "negative offset",
                                 GetName(), before - m_Variants.size())
                              .c_str(),
                          GetInstanceID());
}

// Finds the variant for a renderer, or for the current device, and never returns null. Outside the
// OpenGL family the renderer alone decides and the level is ignored. The pointer goes into
// m_Variants, so it is invalid once that vector grows or shrinks.
ComputeShaderVariant* ComputeShader::GetCompatibleVariant(int renderer, int level)
{
    bool automatic = false;
    bool esDevice = false;
    if (renderer == kGfxRendererCurrentDevice)
    {
        automatic = true;
        renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
        if (IsOpenGLFamily(renderer))
        {
            // For the current device the caller's level is replaced by the one the device reports.
            level = GetGraphicsCaps().gles.level;
            esDevice = IsESLevel(level);
        }
    }
    if (IsOpenGLFamily(renderer))
    {
        ComputeShaderVariant* best = nullptr;
        for (ComputeShaderVariant& variant : m_Variants)
        {
            if (variant.targetRenderer != renderer)
                continue;
            if (variant.targetLevel == level)
                return &variant;
            const bool sameGroup = esDevice ? IsESLevel(variant.targetLevel) : IsDesktopLevel(variant.targetLevel);
            // Falling back is for the current device only; an explicit request needs the exact
            // level. A desktop device at level 9 with variants at 7, 8 and 11 gets 8: 11 asks for
            // too much, and 8 is the highest below 9.
            if (automatic && sameGroup && variant.targetLevel < level &&
                (best == nullptr || variant.targetLevel > best->targetLevel))
                best = &variant;
        }
        if (best != nullptr)
            return best;
    }
    else
    {
        for (ComputeShaderVariant& variant : m_Variants)
            if (variant.targetRenderer == renderer)
                return &variant;
    }
    // With no match an empty variant is added under the requested renderer and level. It has no
    // kernels, so the shader loads but finds nothing to run, and the next call for the same target
    // finds this entry instead of adding another.
    ComputeShaderVariant empty;
    empty.targetRenderer = renderer;
    empty.targetLevel = level;
    m_Variants.push_back(std::move(empty));
    return &m_Variants.back();
}

// Expects the former runtime data to be released already, since it overwrites the handles and
// counts.
void ComputeShader::CreateRuntimeData()
{
    ComputeShaderVariant& variant = *GetCompatibleVariant(kGfxRendererCurrentDevice, 0);
    GfxComputeDevice* device = CurrentComputeDevice();
    // The OpenGL family rebuilds the constant buffers from the compiled programs.
    if (IsGfxDevice() && IsOpenGLFamily(GetGfxDevice().GetRenderer()))
        variant.constantBuffers.clear();
    m_KernelCount = static_cast<int>(variant.kernels.size());
    m_Kernels.reset(m_KernelCount > 0 ? new ComputeKernelRuntimeData[m_KernelCount] : nullptr);
    for (int k = 0; k < m_KernelCount; ++k)
    {
        ComputeShaderKernel& kernel = variant.kernels[k];
        ComputeKernelRuntimeData& data = m_Kernels[k];
        // Without a compute device the tables are still filled but the program handles stay empty,
        // and DispatchComputeShader reports such kernels as invalid.
        if (device != nullptr)
        {
            data.program = device->CreateComputeProgram(kernel.code.data(), kernel.code.size());
            device->ResolveComputeProgramResources(data.program, kernel, variant.constantBuffers, data.uniforms,
                                                   variant.resourcesResolved);
        }
        // The device may have grown the lists: what does not fit a table is not bound.
        const size_t cbCount = std::min<size_t>(variant.constantBuffers.size(), kMaxComputeResources);
        // Turns the kernel's own list into a table indexed like the variant's buffers. With
        // variant buffers A and B and a kernel that has B at bind point 2, entry 0 stays -1 and
        // entry 1 becomes 2.
        for (const ComputeShaderResource& cb : kernel.cbs)
            for (size_t i = 0; i < cbCount; ++i)
                if (variant.constantBuffers[i].name == cb.name)
                {
                    data.cbBindPoints[i] = cb.bindPoint;
                    break;
                }
        for (size_t i = 0; i < std::min<size_t>(kernel.textures.size(), kMaxComputeResources); ++i)
            data.textureBindPoints[i] = kernel.textures[i].bindPoint;
        // Two values share one word: the bind point in the low 16 bits, the sampler in the high
        // 16. Bind point 3 with sampler 2 gives 0x00020003, so a bind point must fit 16 bits to
        // leave the sampler intact.
        for (size_t i = 0; i < std::min<size_t>(kernel.builtinSamplers.size(), kMaxComputeResources); ++i)
            data.builtinSamplers[i] = static_cast<uint32_t>(kernel.builtinSamplers[i].bindPoint) |
                                      (static_cast<uint32_t>(kernel.builtinSamplers[i].sampler) << 16);
        for (size_t i = 0; i < std::min<size_t>(kernel.inBuffers.size(), kMaxComputeResources); ++i)
        {
            data.inBufferBindPoints[i] = kernel.inBuffers[i].bindPoint;
            data.inBufferCounters[i] = kernel.inBuffers[i].counter;
        }
        for (size_t i = 0; i < std::min<size_t>(kernel.outBuffers.size(), kMaxComputeResources); ++i)
        {
            data.outBindPoints[i] = static_cast<uint32_t>(kernel.outBuffers[i].bindPoint);
            data.outCounters[i] = kernel.outBuffers[i].counter;
        }
    }
    // Counted after the kernel loop, because resolving a program may have added constant buffers.
    m_CBCount = static_cast<int>(std::min<size_t>(variant.constantBuffers.size(), kMaxComputeResources));
    m_CBDataSize = 0;
    for (int i = 0; i < m_CBCount; ++i)
    {
        // A negative size from the data is an empty buffer; the total is bounded by 16 x 64 KB.
        const uint32_t size = static_cast<uint32_t>(std::max(variant.constantBuffers[i].byteSize, 0));
        m_CBSizes[i] = size;
        // Buffers lie end to end in one block. Sizes 64, 0 and 256 give offsets 0, 64 and 64 and a
        // total of 320.
        m_CBOffsets[i] = m_CBDataSize;
        m_CBDataSize += size;
    }
    // The trailing parentheses zero the block, so parameters that were not set read as 0.
    m_CBData.reset(m_CBDataSize > 0 ? new uint8_t[m_CBDataSize]() : nullptr);
    m_DirtyMask = 0;
    if (device != nullptr)
        device->CreateComputeConstantBuffers(m_CBCount, m_CBSizes, m_CBHandles);
}

// Releases what the device holds and clears the handles, so a second call finds nothing to destroy
// twice. m_KernelCount is left for DestroyRuntimeDataWorkerThread, as the kernel array still
// exists.
void ComputeShader::DestroyRuntimeDataMainThread()
{
    GfxComputeDevice* device = CurrentComputeDevice();
    for (int k = 0; k < m_KernelCount; ++k)
    {
        if (device != nullptr && m_Kernels[k].program)
            device->DestroyComputeProgram(m_Kernels[k].program);
        m_Kernels[k].program = ComputeProgramHandle();
        m_Kernels[k].uniforms.clear();
    }
    if (device != nullptr && m_CBCount > 0)
        device->DestroyComputeConstantBuffers(m_CBCount, m_CBHandles);
    for (ComputeBufferID& handle : m_CBHandles)
        handle = ComputeBufferID();
    m_CBCount = 0;
}

// Touches no device. With the kernel count at 0, SetTextureParam, SetBufferParam and
// DispatchComputeShader turn away any index before they reach the freed array.
void ComputeShader::DestroyRuntimeDataWorkerThread()
{
    m_Kernels.reset();
    m_CBData.reset();
    m_KernelCount = 0;
    m_CBDataSize = 0;
    m_DirtyMask = 0;
}

// The index counts in the variant's kernel list, which m_Kernels follows, so it can be passed to
// the setters and the dispatch. A -1 passed on as unsigned becomes 4294967295 and fails their
// range checks.
int ComputeShader::FindKernel(const Prismel::FastPropertyName& name)
{
    const ComputeShaderVariant& variant = *GetCompatibleVariant(kGfxRendererCurrentDevice, 0);
    for (size_t i = 0; i < variant.kernels.size(); ++i)
        if (variant.kernels[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Searches the constant buffers first and the loose uniforms of the kernels only if no buffer has
// the name. A value for a buffer is kept on the CPU until a dispatch, while a uniform goes to the
// device immediately.
void ComputeShader::SetValueParam(const Prismel::FastPropertyName& name, int byteCount, const void* data)
{
    const ComputeShaderVariant& variant = *GetCompatibleVariant(kGfxRendererCurrentDevice, 0);
    // Limited by m_CBCount too, since m_CBSizes and m_CBOffsets are filled only that far.
    const int cbCount = std::min(static_cast<int>(variant.constantBuffers.size()), m_CBCount);
    for (int i = 0; i < cbCount; ++i)
    {
        for (const ComputeShaderParam& param : variant.constantBuffers[i].params)
        {
            if (param.name != name)
                continue;
            // Compared in 64 bits: a byte count or offset from outside cannot wrap past the check.
            const int64_t size = m_CBSizes[i];
            // A value that does not fit is refused whole, not cut. In a 64-byte buffer, 4 bytes at
            // offset 60 end at 64 and are written; 8 bytes would end at 68 and are not.
            if (data != nullptr && byteCount >= 0 && param.offset >= 0 && param.offset < size &&
                int64_t(param.offset) + byteCount <= size)
            {
                std::memcpy(m_CBData.get() + m_CBOffsets[i] + param.offset, data, static_cast<size_t>(byteCount));
                m_DirtyMask |= 1u << i;
            }
            // The first parameter of that name settles the call, even when its value was refused.
            return;
        }
    }
    GfxComputeDevice* device = CurrentComputeDevice();
    if (device == nullptr || data == nullptr || byteCount < 0)
        return;
    // Each kernel has its own program, so the value is set in every kernel that has a uniform of
    // this name.
    for (int k = 0; k < m_KernelCount; ++k)
        for (const ComputeShaderParam& uniform : m_Kernels[k].uniforms)
            if (uniform.name == name)
                device->SetComputeUniform(m_Kernels[k].program, uniform, static_cast<size_t>(byteCount), data);
}

// Looks in the same order as SetValueParam, so both mean the same parameter. Each component takes
// 4 bytes: 4 rows by 4 columns with array size 1 gives 64. The result is -1 for an unknown name,
// while 0 means the parameter exists but has an empty dimension.
int64_t ComputeShader::GetValueParamByteSize(const Prismel::FastPropertyName& name)
{
    // Sizes from a loaded file: the product is taken in 64 bits and a negative factor is 0.
    auto bytes = [](const ComputeShaderParam& param)
    { return int64_t(4) * std::max(param.arraySize, 0) * std::max(param.rowCount, 0) * std::max(param.colCount, 0); };
    const ComputeShaderVariant& variant = *GetCompatibleVariant(kGfxRendererCurrentDevice, 0);
    const int cbCount = std::min(static_cast<int>(variant.constantBuffers.size()), m_CBCount);
    for (int i = 0; i < cbCount; ++i)
        for (const ComputeShaderParam& param : variant.constantBuffers[i].params)
            if (param.name == name)
                return bytes(param);
    for (int k = 0; k < m_KernelCount; ++k)
        for (const ComputeShaderParam& uniform : m_Kernels[k].uniforms)
            if (uniform.name == name)
                return bytes(uniform);
    return -1;
}

// One name may stand for an input and an output of the kernel, so both lists are searched. The
// input search goes on after a match and fills every slot of that name; the output search stops at
// the first.
void ComputeShader::SetTextureParam(unsigned kernelIndex, const Prismel::FastPropertyName& name, TextureID texture,
                                    TextureDimension dimension)
{
    if (kernelIndex >= static_cast<unsigned>(m_KernelCount))
        return;
    const ComputeShaderKernel& kernel = GetCompatibleVariant(kGfxRendererCurrentDevice, 0)->kernels[kernelIndex];
    ComputeKernelRuntimeData& data = m_Kernels[kernelIndex];
    for (size_t i = 0; i < std::min<size_t>(kernel.textures.size(), kMaxComputeResources); ++i)
        if (kernel.textures[i].name == name)
        {
            data.textures[i] = texture;
            data.textureDimensions[i] = dimension;
        }
    for (size_t i = 0; i < std::min<size_t>(kernel.outBuffers.size(), kMaxComputeResources); ++i)
        if (kernel.outBuffers[i].name == name)
        {
            data.outTextures[i] = texture;
            data.outTextureDimensions[i] = dimension;
            // Marks the slot as holding a texture. SetBufferParam clears the same bit, so
            // whichever was called last decides what the slot means, although both handles stay
            // stored.
            data.outBindPoints[i] |= kComputeWriteTargetIsTexture;
            break;
        }
}

// Stores the buffer for the next dispatch; nothing is sent yet. An unknown name or a kernel index
// out of range is ignored without a message.
void ComputeShader::SetBufferParam(unsigned kernelIndex, const Prismel::FastPropertyName& name, ComputeBufferID buffer)
{
    if (kernelIndex >= static_cast<unsigned>(m_KernelCount))
        return;
    const ComputeShaderKernel& kernel = GetCompatibleVariant(kGfxRendererCurrentDevice, 0)->kernels[kernelIndex];
    ComputeKernelRuntimeData& data = m_Kernels[kernelIndex];
    for (size_t i = 0; i < std::min<size_t>(kernel.inBuffers.size(), kMaxComputeResources); ++i)
        if (kernel.inBuffers[i].name == name)
        {
            data.inBuffers[i] = buffer;
            break;
        }
    for (size_t i = 0; i < std::min<size_t>(kernel.outBuffers.size(), kMaxComputeResources); ++i)
        if (kernel.outBuffers[i].name == name)
        {
            data.outBuffers[i] = buffer;
            // Clears the texture mark only; the bind point in the other bits has to survive.
            data.outBindPoints[i] &= ~uint32_t(kComputeWriteTargetIsTexture);
            break;
        }
}

// Each check logs its own message and gives up before the device is touched. Constants and
// resources are updated ahead of the dispatch, so the program runs with the values set so far.
void ComputeShader::DispatchComputeShader(unsigned kernelIndex, int threadGroupsX, int threadGroupsY, int threadGroupsZ)
{
    GfxComputeDevice* device = CurrentComputeDevice();
    if (!GetGraphicsCaps().hasComputeShaders || device == nullptr)
    {
        ErrorStringObject("Platform does not support compute shaders", GetInstanceID());
        return;
    }
    if (kernelIndex >= static_cast<unsigned>(m_KernelCount))
    {
        ErrorStringObject(Format("Kernel index (%i) out of range", static_cast<int>(kernelIndex)).c_str(),
                          GetInstanceID());
        return;
    }
    ComputeKernelRuntimeData& data = m_Kernels[kernelIndex];
    if (!data.program)
    {
        ErrorStringObject(Format("Kernel at index (%i) is invalid", static_cast<int>(kernelIndex)).c_str(),
                          GetInstanceID());
        return;
    }
    const ComputeShaderKernel& kernel = GetCompatibleVariant(kGfxRendererCurrentDevice, 0)->kernels[kernelIndex];
    // The same limit of 16 as in CreateRuntimeData, so the device is not told of entries beyond
    // the tables.
    auto count = [](size_t size) { return static_cast<int>(std::min<size_t>(size, kMaxComputeResources)); };
    device->UpdateComputeConstantBuffers(m_CBCount, m_CBHandles, m_DirtyMask, m_CBData.get(), m_CBSizes, m_CBOffsets,
                                         data.cbBindPoints);
    device->UpdateComputeResources(count(kernel.textures.size()), data.textures, data.textureBindPoints,
                                   data.builtinSamplers, count(kernel.inBuffers.size()), data.inBuffers,
                                   data.inBufferBindPoints, data.inBufferCounters, count(kernel.outBuffers.size()),
                                   data.outBuffers, data.outTextures, data.outBindPoints, data.outCounters);
    device->DispatchComputeProgram(data.program, threadGroupsX, threadGroupsY, threadGroupsZ);
    // Only buffers this kernel binds lose their dirty bit. If buffers 0 and 1 are dirty and the
    // kernel binds buffer 0 alone, bit 1 remains for a later kernel that uses buffer 1.
    for (int i = 0; i < m_CBCount; ++i)
        if (data.cbBindPoints[i] >= 0)
            m_DirtyMask &= ~(1u << i);
}

ORVANE_IMPLEMENT_OBJECT(ComputeShader, false)

void RegisterClass_ComputeShader()
{
    RegisterInitializeClassCallback(ComputeShader::kClassID, &ComputeShader::RegisterClass, nullptr, nullptr, nullptr);
}

// ---- Compute buffers ----

namespace
{
// Every living ComputeBuffer is linked here in order of creation. The list has no lock, so
// construction and destruction must not overlap between threads.
ComputeBuffer* s_FirstBuffer = nullptr;
ComputeBuffer* s_LastBuffer = nullptr;
size_t s_BufferCount = 0;
} // namespace

ComputeBuffer::ComputeBuffer(uint32_t count, uint32_t stride, uint32_t typeFlags)
    : m_Count(count), m_Stride(stride), m_TypeFlags(typeFlags)
{
    // Appended at the tail; for the first buffer the head pointer is set instead of a
    // predecessor's m_Next.
    m_Previous = s_LastBuffer;
    (s_LastBuffer ? s_LastBuffer->m_Next : s_FirstBuffer) = this;
    s_LastBuffer = this;
    ++s_BufferCount;
    ReloadToGfxDevice();
}

ComputeBuffer::~ComputeBuffer()
{
    // The device buffer goes first, while its ID is still known; then both neighbours, or the list
    // ends, are joined around this entry.
    UnloadFromGfxDevice();
    (m_Previous ? m_Previous->m_Next : s_FirstBuffer) = m_Next;
    (m_Next ? m_Next->m_Previous : s_LastBuffer) = m_Previous;
    --s_BufferCount;
}

size_t ComputeBuffer::LiveCountForTests()
{
    return s_BufferCount;
}

// Needs both interfaces: the real device hands out the ID and the compute device makes the buffer
// under it. If either is absent the ID remains as it was. Only count, stride and flags are passed,
// so earlier contents are not restored. Call UnloadFromGfxDevice first if a buffer exists, as its
// ID is overwritten.
void ComputeBuffer::ReloadToGfxDevice()
{
    GfxDevice* real = GetUncheckedRealGfxDevice();
    GfxComputeDevice* device = CurrentComputeDevice();
    if (real == nullptr || device == nullptr)
        return;
    m_BufferID = real->CreateComputeBufferID();
    device->CreateComputeBuffer(m_BufferID, m_Count, m_Stride, m_TypeFlags);
}

void ComputeBuffer::UnloadFromGfxDevice()
{
    // ID 0 means there is no device buffer, which makes repeated unloading harmless.
    if (m_BufferID.m_ID == 0)
        return;
    // Buffer IDs are never reused (the device's generator only counts up): nothing to free.
    if (GfxComputeDevice* device = CurrentComputeDevice())
        device->DestroyComputeBuffer(m_BufferID);
    m_BufferID = ComputeBufferID();
}

// Cuts a requested size to the buffer and rounds it down to whole elements. With 10 elements of 12
// bytes, 100 becomes 96 and 500 becomes 120. A stride of 0 is answered early because the remainder
// would divide by it.
size_t ComputeBuffer::BytesFor(size_t size) const
{
    if (m_Stride == 0)
        return 0;
    const size_t bytes = std::min<size_t>(size, size_t(m_Count) * m_Stride);
    return bytes - bytes % m_Stride;
}

void ComputeBuffer::SetData(const void* data, size_t size)
{
    GfxComputeDevice* device = CurrentComputeDevice();
    if (data == nullptr || size == 0 || m_BufferID.m_ID == 0 || device == nullptr)
        return;
    device->SetComputeBufferData(m_BufferID, data, BytesFor(size));
}

// When it returns early, the caller's memory is left untouched and nothing reports that no data
// came.
void ComputeBuffer::GetData(void* data, size_t size)
{
    GfxComputeDevice* device = CurrentComputeDevice();
    if (data == nullptr || size == 0 || m_BufferID.m_ID == 0 || device == nullptr)
        return;
    device->GetComputeBufferData(m_BufferID, data, BytesFor(size));
}

// Both buffers must exist on the device, and the source must have at least one of the two type
// flag bits in 6; otherwise nothing is copied.
void ComputeBuffer::CopyCount(ComputeBuffer* source, ComputeBuffer* destination, unsigned destinationOffset)
{
    if (source == nullptr || destination == nullptr || source->m_BufferID.m_ID == 0 ||
        destination->m_BufferID.m_ID == 0 || (source->m_TypeFlags & 6u) == 0)
        return;
    if (GfxComputeDevice* device = CurrentComputeDevice())
        device->CopyComputeBufferCount(source->m_BufferID, destination->m_BufferID, destinationOffset);
}

// ---- Serialisation ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

namespace
{
// Names are stored as their text and interned when read.
template<class TransferFunction>
void TransferPropertyName(TransferFunction& transfer, Prismel::FastPropertyName& name, const char* label)
{
    std::string text;
    if constexpr (!TransferFunction::IsReading())
        text = name.IsValid() ? name.GetName() : "";
    // The text varies in length, so Align brings the following field back to an aligned position.
    // Reading and writing both pass through here and therefore agree on the padding.
    transfer.Transfer(text, label);
    transfer.Align();
    // Empty text becomes index -1 and is not interned. Storing text instead of the index matters
    // because indices are handed out by the running process.
    if constexpr (TransferFunction::IsReading())
        name.index = text.empty() ? -1 : Prismel::GetFastPropertyIndexByName(text.c_str());
}
} // namespace

// In this and the following Transfer functions the order of the calls is the order of the fields
// in the binary stream. Moving, adding or removing a call changes the layout, and data already
// written no longer lines up when read without its type tree.
template<class TransferFunction>
void ComputeBufferCounter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(bindpoint, "bindpoint");
    transfer.Transfer(offset, "offset");
}

template<class TransferFunction>
void ComputeShaderResource::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(transfer, name, "name");
    TransferPropertyName(transfer, generatedName, "generatedName");
    transfer.Transfer(bindPoint, "bindPoint");
    transfer.Transfer(counter, "counter");
}

template<class TransferFunction>
void ComputeShaderBuiltinSampler::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sampler, "sampler");
    transfer.Transfer(bindPoint, "bindPoint");
}

template<class TransferFunction>
void ComputeShaderParam::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(transfer, name, "name");
    transfer.Transfer(type, "type");
    transfer.Transfer(offset, "offset");
    transfer.Transfer(arraySize, "arraySize");
    transfer.Transfer(rowCount, "rowCount");
    transfer.Transfer(colCount, "colCount");
}

// The parameters are nested inside their buffer, and their offsets count from its start;
// SetValueParam adds m_CBOffsets to reach them in the shared block.
template<class TransferFunction>
void ComputeShaderCB::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(transfer, name, "name");
    transfer.Transfer(byteSize, "byteSize");
    transfer.Transfer(params, "params");
}

template<class TransferFunction>
void ComputeShaderKernel::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(transfer, name, "name");
    transfer.Transfer(cbs, "cbs");
    transfer.Transfer(textures, "textures");
    transfer.Transfer(builtinSamplers, "builtinSamplers");
    transfer.Transfer(inBuffers, "inBuffers");
    transfer.Transfer(outBuffers, "outBuffers");
    transfer.Transfer(code, "code", 1);
    // Program code can have any byte length, so padding is needed before the next kernel in the
    // array.
    transfer.Align();
}

template<class TransferFunction>
void ComputeShaderVariant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(targetRenderer, "targetRenderer");
    transfer.Transfer(targetLevel, "targetLevel");
    transfer.Transfer(kernels, "kernels");
    transfer.Transfer(constantBuffers, "constantBuffers");
    transfer.Transfer(resourcesResolved, "resourcesResolved");
    // Ends the variant on an aligned position, where the next one in the array starts.
    transfer.Align();
}

// Only the variants are stored. Program handles, bind tables and constant bytes are rebuilt from
// them in AwakeFromLoad, which therefore has to follow a read.
template<class TransferFunction>
void ComputeShader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return; // no references
    transfer.Transfer(m_Variants, "variants");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(ComputeShader)
