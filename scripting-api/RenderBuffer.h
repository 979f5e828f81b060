#pragma once
// RenderBuffer: a colour or depth buffer of a render texture or of the screen, by the owning
// texture's instance ID (0 for the screen) and the generation of the surface it was taken
// from. Nothing is kept that could dangle: every use finds the surface again and refuses a
// buffer whose texture was released or remade since ("RenderBuffer is no longer valid"). The
// default value names no surface at all.
#include "Runtime/Graphics/ScriptRenderTargets.h"

#include <cstdint>

class RenderTexture;
struct RenderSurfaceBase;

namespace OrvaneEngine
{
enum class RenderBufferLoadAction : int
{
    Load = 0,
    Clear = 1,
    DontCare = 2,
};

enum class RenderBufferStoreAction : int
{
    Store = 0,
    DontCare = 1,
};

struct RenderBuffer
{
    int32_t m_RenderTextureInstanceID = 0;
    uint32_t m_SurfaceGeneration = 0;

    // The buffer of a surface (null: the default value); the texture is null for the screen's.
    static RenderBuffer Of(const ::RenderTexture* texture, const RenderSurfaceBase* surface);

    // No surface was ever named (the default value).
    bool IsEmpty() const { return m_SurfaceGeneration == 0; }
    // The live surface; null for the default value. A stale buffer raises
    // InvalidOperationException.
    RenderSurfaceBase* Resolve() const;
    // What the engine's target checks take: a null surface for the default value.
    ScriptingRenderBuffer ToEngine() const { return ScriptingRenderBuffer{m_RenderTextureInstanceID, Resolve()}; }

    // The surface's pending actions; the default value raises as a stale buffer does.
    RenderBufferLoadAction get_loadAction() const;
    void set_loadAction(RenderBufferLoadAction action) const;
    RenderBufferStoreAction get_storeAction() const;
    void set_storeAction(RenderBufferStoreAction action) const;
    void SetLoadAction(RenderBufferLoadAction action) const { set_loadAction(action); }
    void SetStoreAction(RenderBufferStoreAction action) const { set_storeAction(action); }
    // The engine surface's address, for native plug-ins; 0 for the default value.
    intptr_t GetNativeRenderBufferPtr() const { return reinterpret_cast<intptr_t>(Resolve()); }

    static constexpr const char* kNoLongerValidMessage = "RenderBuffer is no longer valid";
};
static_assert(sizeof(RenderBuffer) == 8, "a render buffer is passed to the engine as two 32-bit words");
} // namespace OrvaneEngine
