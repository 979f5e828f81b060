/*
 * Turns a recorded run of commands into a replayable list and fills in its patched values at each
 * call. While the client serializes, Call writes a command followed by the evaluated values, and
 * the worker later reads those values into the list's bytes with Patch. Otherwise Call evaluates
 * them straight into the bytes and runs the list at once. Nothing in the stream says which value
 * belongs to which patch, so WriteParameters and Patch must walk the kinds and patches in the same
 * order with the same sizes.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstring>

// ---- Context ----

void DisplayListContext::ClearState()
{
    // The queue, the patches and the called lists are left alone here; Reset deals with those.
    notReplayable = false;
    hasSetShaders = false;
    for (bool& active : activeStages)
        active = false;
    stencilRef = 0;
}

void DisplayListContext::Reset()
{
    ClearState();
    if (ownQueue)
        ownQueue->ResetGrowable();
    patchInfo.Reset();
    // The pointers are dropped without a Release: a list built from this context took them over
    // without an AddRef, and its destructor releases them.
    calledLists.clear();
}

// ---- Evaluating patches ----

namespace
{
using Sheet = ShaderPropertySheet;

// Where the sheet of this call holds the patch's value, -1 when it does not. The offset
// recorded says only that the value came from a sheet: the sheet of a later call may keep it
// elsewhere, so the name decides, and a value that would not fit in the sheet is not read.
int32_t SheetOffsetOf(const GfxPatch& patch, const Sheet& properties, Sheet::PropertyType type, size_t size)
{
    // The end of the value is checked as well as its start: a 64-byte matrix at offset 60 of a
    // 100-byte sheet would end at 124, so it counts as not found.
    const int32_t offset = properties.FindPropertyOffset(patch.name, type);
    if (offset < 0 || size_t(offset) + size > properties.GetValueBufferSize())
        return -1;
    return offset;
}

// Bytes per value, indexed by kind. Writer and reader both step by these, so each must equal what
// EvaluatePatch copies for that kind.
constexpr uint32_t kValueSizes[GfxPatchInfo::kKindCount] = {4, 16, 64, sizeof(GfxTextureParam), 4};
} // namespace

float PatchFloatProperty(const GfxPatch& patch, const BuiltinShaderParamValues& builtins, const Sheet& properties)
{
    if (patch.name.IsBuiltin())
    {
        const int number = patch.name.BuiltinIndex();
        // A built-in float is the x of a built-in vector. A number past the vector range gives 0
        // instead of indexing outside the table.
        return number < kShaderVecCount ? builtins.GetVectorParam(number).x : 0.0f;
    }
    const int32_t offset = SheetOffsetOf(patch, properties, Sheet::kFloat, sizeof(float));
    return offset >= 0 ? properties.GetFloatValue(offset) : 0.0f;
}

Vector4f PatchVectorProperty(const GfxPatch& patch, const BuiltinShaderParamValues& builtins, const Sheet& properties)
{
    if (patch.name.IsBuiltin())
    {
        const int number = patch.name.BuiltinIndex();
        return number < kShaderVecCount ? builtins.GetVectorParam(number) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    const int32_t offset = SheetOffsetOf(patch, properties, Sheet::kVector, sizeof(Vector4f));
    return offset >= 0 ? properties.GetVectorValue(offset) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

Matrix4x4f PatchMatrixProperty(const GfxPatch& patch, const BuiltinShaderParamValues& builtins, const Sheet& properties)
{
    if (patch.name.IsBuiltin())
    {
        const int number = patch.name.BuiltinIndex();
        return number < kShaderMatCount ? builtins.GetMatrixParam(number) : Matrix4x4f::identity;
    }
    const int32_t offset = SheetOffsetOf(patch, properties, Sheet::kMatrix, sizeof(Matrix4x4f));
    return offset >= 0 ? properties.GetMatrixValue(offset) : Matrix4x4f::identity;
}

GfxTextureParam PatchTextureProperty(const GfxPatch& patch, const BuiltinShaderParamValues& builtins,
                                     const Sheet& properties)
{
    GfxTextureParam out;
    // The whole struct is later copied as raw bytes, so padding is zeroed too, and a texture found
    // nowhere leaves all of it zero.
    std::memset(static_cast<void*>(&out), 0, sizeof(out));
    const Prismel::TexEnv* texEnv = nullptr;
    if (patch.name.IsBuiltin())
    {
        const int number = patch.name.BuiltinIndex();
        if (number < kShaderTexEnvCount)
            texEnv = &builtins.GetTexEnvParam(number);
    }
    else if (patch.sourceOffset >= 0)
    {
        // A negative recorded offset skips this lookup, and the result stays zero even if the
        // sheet has a texture of that name.
        const int32_t offset = SheetOffsetOf(patch, properties, Sheet::kTexture, sizeof(Sheet::TextureProperty));
        if (offset >= 0)
            texEnv = &properties.GetTextureProperty(offset).texEnv;
    }
    if (texEnv == nullptr)
        return out;
    // The texture and sampler slots were fixed at recording; just the texture itself comes from
    // the sheet or the built-in values.
    out.textureIndex = patch.textureIndex;
    out.samplerIndex = patch.samplerIndex;
    out.texture = texEnv->m_TextureID;
    return out;
}

ComputeBufferID PatchBufferProperty(const GfxPatch& patch, const Sheet& properties)
{
    // Compute buffers have no built-in values, so the sheet is the sole source here.
    const int32_t offset = SheetOffsetOf(patch, properties, Sheet::kComputeBuffer, sizeof(ComputeBufferID));
    return offset >= 0 ? properties.GetComputeBufferValue(offset) : ComputeBufferID();
}

namespace
{
// The value of one patch of the kind, as the bytes that go into the list.
void EvaluatePatch(int kind, const GfxPatch& patch, const BuiltinShaderParamValues& builtins, const Sheet& properties,
                   uint8_t* out)
{
    // Values are copied with memcpy because the target is a byte position in a stream or a list,
    // with no promise of alignment for the type.
    switch (kind)
    {
    case GfxPatchInfo::kFloat:
    {
        const float value = PatchFloatProperty(patch, builtins, properties);
        std::memcpy(out, &value, sizeof(value));
        break;
    }
    case GfxPatchInfo::kVector:
    {
        const Vector4f value = PatchVectorProperty(patch, builtins, properties);
        std::memcpy(out, &value, sizeof(value));
        break;
    }
    case GfxPatchInfo::kMatrix:
    {
        const Matrix4x4f value = PatchMatrixProperty(patch, builtins, properties);
        std::memcpy(out, value.GetPtr(), 64);
        break;
    }
    case GfxPatchInfo::kTexture:
    {
        const GfxTextureParam value = PatchTextureProperty(patch, builtins, properties);
        std::memcpy(out, &value, sizeof(value));
        break;
    }
    default:
    {
        const ComputeBufferID value = PatchBufferProperty(patch, properties);
        std::memcpy(out, &value.m_ID, sizeof(value.m_ID));
        break;
    }
    }
}

// A patch whose value would not lie inside the list's bytes is skipped (its slot still read).
bool FitsInList(const GfxPatch& patch, uint32_t valueSize, size_t listSize)
{
    // The sign is tested before the cast: an offset of -4 with a 4-byte value would wrap to 0 and
    // pass the size test.
    return patch.bufferOffset >= 0 && size_t(patch.bufferOffset) + valueSize <= listSize;
}
} // namespace

// ---- Writing and applying the values ----

void ThreadedDisplayList::PatchableData::WriteParameters(ThreadedStreamBuffer& stream, const Sheet& properties,
                                                         const BuiltinShaderParamValues& builtins) const
{
    for (int kind = 0; kind < GfxPatchInfo::kKindCount; ++kind)
    {
        const std::vector<GfxPatch>& patches = patchInfo.patches[kind];
        // A kind without patches writes nothing, and Patch skips it in the same way, so neither
        // side reserves an empty block.
        if (patches.empty())
            continue;
        const uint32_t size = kValueSizes[kind];
        // One block holds all values of the kind: three vector patches take 3 * 16 = 48 bytes.
        uint8_t* out = static_cast<uint8_t*>(stream.ReserveWrite(static_cast<uint32_t>(patches.size() * size)));
        if (out == nullptr)
            return;
        for (const GfxPatch& patch : patches)
        {
            EvaluatePatch(kind, patch, builtins, properties, out);
            out += size;
        }
    }
}

void ThreadedDisplayList::PatchableData::Patch(ThreadedStreamBuffer& stream)
{
    for (int kind = 0; kind < GfxPatchInfo::kKindCount; ++kind)
    {
        const std::vector<GfxPatch>& patches = patchInfo.patches[kind];
        if (patches.empty())
            continue;
        const uint32_t size = kValueSizes[kind];
        const uint8_t* in =
            static_cast<const uint8_t*>(stream.ReserveRead(static_cast<uint32_t>(patches.size() * size)));
        if (in == nullptr)
            return;
        for (const GfxPatch& patch : patches)
        {
            if (FitsInList(patch, size, bytes.size()))
                std::memcpy(bytes.data() + patch.bufferOffset, in, size);
            in += size;
        }
    }
}

void ThreadedDisplayList::PatchableData::PatchImmediate(const Sheet& properties,
                                                        const BuiltinShaderParamValues& builtins)
{
    // No stream is involved, so a patch that does not fit is just passed over. The values
    // overwrite those of the previous call in the same bytes.
    for (int kind = 0; kind < GfxPatchInfo::kKindCount; ++kind)
        for (const GfxPatch& patch : patchInfo.patches[kind])
            if (FitsInList(patch, kValueSizes[kind], bytes.size()))
                EvaluatePatch(kind, patch, builtins, properties, bytes.data() + patch.bufferOffset);
}

// ---- The list ----

ThreadedDisplayList::ThreadedDisplayList(GfxDeviceClient& client, const void* bytes, uint32_t size,
                                         const DisplayListContext& context)
    : m_Client(client), m_HasSetShaders(context.hasSetShaders), m_StencilRef(context.stencilRef)
{
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    // The bytes are copied, so the recording queue can be emptied and reused while this list
    // lives.
    m_Data.bytes.assign(begin, begin + size);
    m_Data.patchInfo = context.patchInfo;
    // The references move over with the pointers; no AddRef is made, and the destructor gives each
    // one back.
    m_CalledLists = context.calledLists;
    std::memcpy(m_ActiveStages, context.activeStages, sizeof(m_ActiveStages));
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* called : m_CalledLists)
        called->Release();
}

void ThreadedDisplayList::Call(const Sheet& properties)
{
    // The built-in values are read now, on the calling side, so a queued replay uses those in
    // force at the call and not those at the time the worker reaches it.
    const BuiltinShaderParamValues& builtins = m_Client.GetBuiltinParamValues();
    if (m_Client.IsSerializing())
    {
        // In the main stream the worker drops this reference at the list's end command; inside
        // a recording it is the recorded list's for as long as that list lives (each replay of
        // it takes one of its own).
        AddRef();
        m_Client.KeepCalledList(this);
        ThreadedStreamBuffer& queue = *m_Client.GetCommandQueue();
        // The values must follow the command directly, as the worker takes them from the same
        // stream after it; both are written before the submit.
        GfxCmd::DisplayListCall::Write(queue, this);
        m_Data.WriteParameters(queue, properties, builtins);
        m_Client.SubmitCommands();
    }
    else if (GfxDeviceWorker* worker = m_Client.GetWorker(); worker != nullptr && worker->GetRealDevice() != nullptr)
    {
        // The bytes must be patched before the list runs, since the commands read their values
        // from them.
        m_Data.PatchImmediate(properties, builtins);
        worker->CallImmediate(this);
    }
    // Replayed commands do not pass through the client's own setters, so its record of active
    // stages is brought up to date here, whichever path ran. A list that set no shaders leaves
    // that record as it was.
    if (m_HasSetShaders)
        m_Client.UpdateShadersActive(m_ActiveStages);
    m_Client.SetStencilRefWhenStencilWasSkipped(m_StencilRef);
}
