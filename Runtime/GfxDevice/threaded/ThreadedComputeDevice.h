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

    // What the operations do here beyond the interface's words:
    // - CreateComputeProgram: serializing, the handle is made at once and the program on the
    //   worker; a program the real device refuses then shows only in what its resolve reports.
    //   Not serializing, a refused program gives a null handle.
    // - ResolveComputeProgramResources is synchronous: the lists are filled when it returns.
    // - SetComputeUniform copies the value: the caller may change it once this returns.
    // - Constant-buffer handles are the client's; each stands for the real buffer made for it.
    //   UpdateComputeConstantBuffers copies the bytes every listed buffer covers.
    // - Compute buffers are named by process-wide ids: they pass through unchanged.
    //   SetComputeBufferData copies the contents; GetComputeBufferData is synchronous: the bytes
    //   are written when it returns.
    GFX_COMPUTE_DEVICE_OVERRIDES;

private:
    ClientComputeConstantBuffer* FindConstantBuffer(ComputeBufferID handle) const;

    GfxDeviceClient& m_Client;
    GfxComputeDevice& m_Real;
    // Client constant-buffer handles (numbered by this device) and what they stand for.
    std::unordered_map<uint32_t, ClientComputeConstantBuffer*> m_ConstantBuffers;
    uint32_t m_NextConstantBuffer = 0;
};
