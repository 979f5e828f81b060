/*
 * Tracks which barrier kinds are still owed by comparing a resource's write stamp with the counter
 * value of each kind's last barrier. Uses mark bits pending, and DoMemoryBarriers issues the
 * permitted ones together, while MemoryBarrierImmediate issues one kind at once. Both advance the
 * shared counter, so a covered stamp no longer compares as newer.
 */
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"

namespace
{
uint32_t Bits(const DeviceStateGLES& state, gl::MemoryBarrierType type)
{
    return state.api ? state.api->translate.MemoryBarrierBits(type) : 0;
}
} // namespace

void gles::ResetMemoryBarriers(DeviceStateGLES& state)
{
    // Stamp 0 is not above a zeroed entry, so a resource carrying it needs no barrier.
    for (uint64_t& stamp : state.lastBarrier)
        stamp = 0;
    state.barrierCounter = 1;
    state.pendingBarriers = 0;
    state.barrierMask = kBarrierMaskDraw;
}

void gles::MarkMemoryBarrierPending(DeviceStateGLES& state, uint64_t stamp, gl::MemoryBarrierType type)
{
    if (type < 0 || type >= gl::kMemoryBarrierTypeCount)
        return;
    // With last barrier 5, stamp 6 marks the kind and stamp 5 does not.
    if (stamp > state.lastBarrier[type])
        state.pendingBarriers |= Bits(state, type);
}

void gles::MemoryBarrierImmediate(DeviceStateGLES& state, uint64_t stamp, gl::MemoryBarrierType type)
{
    if (type < 0 || type >= gl::kMemoryBarrierTypeCount || stamp <= state.lastBarrier[type] || !state.api)
        return;
    const uint32_t bits = Bits(state, type);
    state.api->glMemoryBarrier(bits);
    // Writes are stamped one past the counter: the barrier covers them once it moves on.
    state.lastBarrier[type] = ++state.barrierCounter;
    state.pendingBarriers &= ~bits;
}

void gles::DoMemoryBarriers(DeviceStateGLES& state)
{
    const uint32_t issued = state.pendingBarriers & state.barrierMask;
    if (state.pendingBarriers != 0 && state.api)
    {
        if (issued != 0)
            state.api->glMemoryBarrier(issued);
        ++state.barrierCounter;
        for (int type = 0; type < gl::kMemoryBarrierTypeCount; ++type)
        {
            // A kind counts as covered when all its bits were issued; kinds without bits are
            // skipped.
            const uint32_t bits = Bits(state, static_cast<gl::MemoryBarrierType>(type));
            if (bits != 0 && (issued & bits) == bits)
                state.lastBarrier[type] = state.barrierCounter;
        }
        state.pendingBarriers &= ~issued;
    }
    state.barrierMask = kBarrierMaskDraw;
}
