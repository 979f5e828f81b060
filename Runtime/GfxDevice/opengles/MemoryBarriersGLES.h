#pragma once
// Memory barriers between shader writes and later reads: a write stamps the resource with the
// barrier counter, a use of a kind marks that kind's barrier pending when the resource was
// written after the kind's last barrier, and one glMemoryBarrier per draw or dispatch covers
// every pending kind its mask allows. Only with compute support (else nothing is issued).
#include "Runtime/GfxDevice/opengles/ApiConstantsGLES.h"

#include <cstdint>

struct DeviceStateGLES;

namespace gles
{
enum : uint32_t
{
    // Everything except indirect commands, pixel buffers, texture and buffer updates.
    kBarrierMaskDraw = 0x3C2F,
    // Uniform, texture fetch, image, transform feedback, atomic counter and storage.
    kBarrierMaskDispatch = 0x382C,
    // The draw mask and indirect commands.
    kBarrierMaskDrawIndirect = 0x3C6F,
};

// Back to no barrier ever issued (stamps 0, counter 1, nothing pending, the draw mask).
void ResetMemoryBarriers(DeviceStateGLES& state);
// A use of `type` of a resource written at `stamp` needs that barrier before the next draw.
void MarkMemoryBarrierPending(DeviceStateGLES& state, uint64_t stamp, gl::MemoryBarrierType type);
// The barrier is needed now (before a CPU access or a copy).
void MemoryBarrierImmediate(DeviceStateGLES& state, uint64_t stamp, gl::MemoryBarrierType type);
// Issues the pending barriers inside the mask, keeps the others, and restores the draw mask.
void DoMemoryBarriers(DeviceStateGLES& state);
} // namespace gles
