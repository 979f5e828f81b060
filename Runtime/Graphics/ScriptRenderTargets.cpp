/*
 * Checks the render buffers a script has chosen and turns them into a GfxRenderTargetSetup for
 * RenderTexture::SetActive. Checking and setting are separate calls, and the setting functions do
 * not repeat the checks. The shorter SetRenderTargetFromScript takes the pending load and store
 * actions off the surfaces and passes them to the longer one, which does the switch. Screen
 * buffers, whose texture ID is 0, end in the SetActive call with a null texture.
 */
#include "Runtime/Graphics/ScriptRenderTargets.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxRenderTargetSetup.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <algorithm>

namespace
{
constexpr int kMaxColor = GfxRenderTargetSetup::kMaxColor;

// Keeps loops within the fixed arrays of kMaxColor entries: with a limit of 8, a count of 10 gives
// 8 and a count of -1 gives 0.
int UsedColors(int count)
{
    return std::clamp(count, 0, kMaxColor);
}

RenderTexture* TextureOf(const ScriptingRenderBuffer& buffer)
{
    if (buffer.m_RenderTextureInstanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(buffer.m_RenderTextureInstanceID);
    // The class must match exactly, since the static_cast relies on it; an ID that belongs to
    // another kind of object counts as no texture.
    return object && object->GetClassIDVirtualInternal() == RenderTexture::kClassID
               ? static_cast<RenderTexture*>(object)
               : nullptr;
}
} // namespace

void CheckRenderBuffersFromScript(int count, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer* depth)
{
    // Each raise is expected to leave the function: the loop below dereferences depth and the
    // colour buffers without testing them again.
    if (count <= 0)
        Scripting::RaiseArgumentException("Graphics.SetRenderTarget called with empty (or null) color RenderBuffer "
                                          "array.");
    if (!depth || !depth->m_BufferPtr)
        Scripting::RaiseArgumentException("Graphics.SetRenderTarget called with bad depth RenderBuffer.");
    const int used = UsedColors(count);
    for (int i = 0; i < used; ++i)
    {
        if (!colors || !colors[i].m_BufferPtr)
            Scripting::RaiseArgumentException("Graphics.SetRenderTarget called with bad color RenderBuffer.");
        const bool screen = colors[i].m_BufferPtr->backBuffer;
        // Entry 0 is compared with itself and passes; its pointer has been checked by the time
        // later entries are compared with it.
        if (screen != colors[0].m_BufferPtr->backBuffer)
            Scripting::RaiseArgumentException("Graphics.SetRenderTarget called with the color RenderBuffer array "
                                              "having both from-RT and from-Screen RenderBuffers.");
        // Together with the test above this makes the whole selection come from one side. Two
        // texture colours with a screen depth, for example, fail here at i = 0.
        if (screen != depth->m_BufferPtr->backBuffer)
        {
            if (screen)
                Scripting::RaiseArgumentException("Graphics.SetRenderTarget called with color RenderBuffer from "
                                                  "screen and depth RenderBuffer from RenderTexture");
            Scripting::RaiseArgumentException("Graphics.SetRenderTarget called with depth RenderBuffer from screen "
                                              "and color RenderBuffer from RenderTexture");
        }
    }
}

void SetRenderTargetFromScript(int count, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer* depth,
                               int mipLevel, int cubeFace)
{
    // A buffer without a surface keeps the zero actions set here.
    int loads[kMaxColor] = {};
    int stores[kMaxColor] = {};
    const int used = colors ? UsedColors(count) : 0;
    // A pending action belongs to the one selection that takes it.
    for (int i = 0; i < used; ++i)
    {
        if (RenderSurfaceBase* surface = colors[i].m_BufferPtr)
        {
            // Read before the reset below. If the same surface is listed twice, the first entry
            // gets its pending actions and the second gets kLoadActionLoad and 0.
            loads[i] = surface->loadAction;
            stores[i] = surface->storeAction;
            surface->loadAction = kLoadActionLoad;
            surface->storeAction = 0;
        }
    }
    int depthLoad = 0, depthStore = 0;
    if (depth && depth->m_BufferPtr)
    {
        // Depth is taken after the colours by the same read-then-reset rule.
        depthLoad = depth->m_BufferPtr->loadAction;
        depthStore = depth->m_BufferPtr->storeAction;
        depth->m_BufferPtr->loadAction = kLoadActionLoad;
        depth->m_BufferPtr->storeAction = 0;
    }
    // The pending actions are used up by now, even if the call ends up selecting no texture.
    SetRenderTargetFromScript(count, colors, depth, mipLevel, cubeFace, loads, stores, depthLoad, depthStore);
}

void SetRenderTargetFromScript(int count, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer* depth,
                               int mipLevel, int cubeFace, const int* colorLoadActions, const int* colorStoreActions,
                               int depthLoadAction, int depthStoreAction)
{
    const bool supported = GetGraphicsCaps().hasRenderToTexture;
    // Without render-to-texture support the count becomes 0, which leads to the null-texture path
    // below.
    const int used = supported && colors ? UsedColors(count) : 0;
    RenderTexture* textures[kMaxColor] = {};
    for (int i = 0; i < used; ++i)
        textures[i] = TextureOf(colors[i]);
    // The first buffer alone decides whether textures are used. Later entries that resolve to no
    // texture stay null in the array.
    if (used == 0 || !textures[0] || !textures[0]->GetColorSurface())
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        return;
    }
    GfxRenderTargetSetup setup;
    setup.colorCount = used;
    for (int i = 0; i < used; ++i)
    {
        setup.color[i] = colors[i].m_BufferPtr;
        // Actions are narrowed to 8 bits, so they have to lie in 0 to 255. A null action array
        // stands for 0 in each slot.
        setup.colorLoadAction[i] = static_cast<uint8_t>(colorLoadActions ? colorLoadActions[i] : 0);
        setup.colorStoreAction[i] = static_cast<uint8_t>(colorStoreActions ? colorStoreActions[i] : 0);
    }
    // Depth may be null here, although CheckRenderBuffersFromScript insists on one.
    setup.depth = depth ? depth->m_BufferPtr : nullptr;
    setup.mipLevel = mipLevel;
    setup.cubeFace = cubeFace;
    setup.depthLoadAction = static_cast<uint8_t>(depthLoadAction);
    setup.depthStoreAction = static_cast<uint8_t>(depthStoreAction);
    // The texture array runs parallel to setup.color: entry i is the owner of colour surface i.
    RenderTexture::SetActive(setup, textures, 0);
}
