#pragma once
// What the OpenGL ES device keeps for compute: storage buffers with their append/consume
// counters, compute constant buffers and the one atomic-counter staging buffer. Every
// counter a shader touches lives in a 4-byte slot of the staging buffer while bound there
// (the only buffer ever bound as atomic counter buffer) and in the buffer's own 4-byte counter
// otherwise; a buffer taking a slot first copies the previous holder's value back home.
#include "Runtime/GfxDevice/GfxComputeDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <map>
#include <memory>

class DataBufferGLES;

// A compute program handle: the GL program its kernel was linked into.
struct ComputeProgramGLES
{
    uint32_t program = 0;
};

// The engine's compute buffer type bits the device looks at.
enum ComputeBufferFlagsGLES : uint32_t
{
    kComputeBufferAppend = 2,
    kComputeBufferCounter = 4,
    kComputeBufferIndirectArguments = 0x100,
};

struct ComputeBufferGLES
{
    DataBufferGLES* data = nullptr;
    uint32_t count = 0;
    uint32_t stride = 0;
    uint32_t flags = 0;
    uint64_t writeStamp = 0;           // last shader write (0: never)
    DataBufferGLES* counter = nullptr; // own counter, with the append or counter bit only
    int counterBinding = -1;           // atomic counter binding last asked for
    int counterOffset = 0;             // byte offset in the staging buffer last asked for
    int stagingSlot = -1;              // the staging slot holding the counter, -1 none
    uint64_t counterStamp = 0;         // last time the counter was bound for shaders
};

struct ComputeStateGLES
{
    enum
    {
        kStagingSize = 1024,
        kStagingSlots = kStagingSize / 4,
    };

    ComputeStateGLES() = default;
    ~ComputeStateGLES() { Release(); }
    ComputeStateGLES(const ComputeStateGLES&) = delete;
    ComputeStateGLES& operator=(const ComputeStateGLES&) = delete;

    ComputeBufferGLES* Find(ComputeBufferID id) const
    {
        auto found = buffers.find(id.m_ID);
        return found == buffers.end() ? nullptr : found->second.get();
    }
    // Every buffer goes back to the pool and every record is dropped.
    void Release();

    std::map<uint32_t, std::unique_ptr<ComputeBufferGLES>> buffers;
    std::map<uint32_t, DataBufferGLES*> constantBuffers;
    DataBufferGLES* counterStaging = nullptr; // made on first counter use
    ComputeBufferGLES* counterSlots[kStagingSlots] = {};
};

class GfxDeviceGLES;

// The device's compute operations behind the interface compute shaders use.
class ComputeDeviceGLES : public GfxComputeDevice
{
public:
    explicit ComputeDeviceGLES(GfxDeviceGLES& device) : m_Device(device) {}

    GFX_COMPUTE_DEVICE_OVERRIDES;

private:
    GfxDeviceGLES& m_Device;
};
