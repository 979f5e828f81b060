#pragma once
// Display lists: a run of device commands recorded once by the client and replayed many times,
// each time with the shader values that were not the material's own taken afresh from the
// sheet given to the call (patches). DisplayListContext is the recording state (two per
// client: the main queue, and the recording), ThreadedDisplayList the finished list.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class BuiltinShaderParamValues;
class GfxDeviceClient;
class ShaderPropertySheet;
class ThreadedStreamBuffer;

// A recorded list; the creator's reference is the first. Released under kMemGfxThread.
class GfxDisplayList : public ThreadSharedObject
{
public:
    // Replays the list with the values of this sheet.
    virtual void Call(const ShaderPropertySheet& properties) = 0;
    void Release() const { ThreadSharedObject::Release(kMemGfxThread); }
};

struct DisplayListContext
{
    // Context 0: the main queue (owned by the client, null when it is not threaded); context
    // 1: a growable queue of its own.
    ThreadedStreamBuffer* queue = nullptr;
    std::unique_ptr<ThreadedStreamBuffer> ownQueue;
    GfxPatchInfo patchInfo;
    // A command that cannot be replayed was recorded (uploads, names, compute data, a shader
    // value found nowhere, ...).
    bool notReplayable = false;
    bool hasSetShaders = false;
    bool activeStages[kShaderTypeCount] = {};
    int32_t stencilRef = 0;
    // Lists called inside the recording: each holds a reference that the recorded list keeps.
    std::vector<class ThreadedDisplayList*> calledLists;

    void ClearState();
    // ClearState, the patches dropped and the own queue emptied.
    void Reset();
};

class ThreadedDisplayList : public GfxDisplayList
{
public:
    // The recorded bytes with the patches that go with them.
    struct PatchableData
    {
        std::vector<uint8_t> bytes;
        GfxPatchInfo patchInfo;

        // Client side: the values of every patch, in list order float, vector, matrix,
        // texture, buffer, one item per non-empty list.
        void WriteParameters(ThreadedStreamBuffer& stream, const ShaderPropertySheet& properties,
                             const BuiltinShaderParamValues& builtins) const;
        // Worker side: reads what WriteParameters wrote into the bytes.
        void Patch(ThreadedStreamBuffer& stream);
        // The values straight into the bytes, for a replay on the calling thread.
        void PatchImmediate(const ShaderPropertySheet& properties, const BuiltinShaderParamValues& builtins);
    };

    ThreadedDisplayList(GfxDeviceClient& client, const void* bytes, uint32_t size, const DisplayListContext& context);
    // Drops the references to the lists it calls.
    ~ThreadedDisplayList() override;

    void Call(const ShaderPropertySheet& properties) override;
    void Patch(ThreadedStreamBuffer& stream) { m_Data.Patch(stream); }

    const uint8_t* GetBytes() const { return m_Data.bytes.data(); }
    uint32_t GetSize() const { return static_cast<uint32_t>(m_Data.bytes.size()); }
    const GfxPatchInfo& GetPatchInfo() const { return m_Data.patchInfo; }

private:
    GfxDeviceClient& m_Client;
    PatchableData m_Data;
    // The lists its bytes call: they must outlive it.
    std::vector<ThreadedDisplayList*> m_CalledLists;
    bool m_HasSetShaders;
    bool m_ActiveStages[kShaderTypeCount];
    int32_t m_StencilRef;
};

// One patch evaluated against a sheet (or the built-in values), as a replay writes it. Values
// found nowhere are 0, (0, 0, 0, 0), the identity, twelve zero bytes and buffer 0.
float PatchFloatProperty(const GfxPatch& patch, const BuiltinShaderParamValues& builtins,
                         const ShaderPropertySheet& properties);
Vector4f PatchVectorProperty(const GfxPatch& patch, const BuiltinShaderParamValues& builtins,
                             const ShaderPropertySheet& properties);
Matrix4x4f PatchMatrixProperty(const GfxPatch& patch, const BuiltinShaderParamValues& builtins,
                               const ShaderPropertySheet& properties);
GfxTextureParam PatchTextureProperty(const GfxPatch& patch, const BuiltinShaderParamValues& builtins,
                                     const ShaderPropertySheet& properties);
ComputeBufferID PatchBufferProperty(const GfxPatch& patch, const ShaderPropertySheet& properties);
