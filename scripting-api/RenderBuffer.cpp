#include "scripting-api/RenderBuffer.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace OrvaneEngine
{
namespace
{
bool IsSurface(const RenderSurfaceBase* surface, uint32_t generation)
{
    return surface != nullptr && surface->generation == generation;
}

// The surface of a live buffer, else null; never reads through a surface that may be gone.
RenderSurfaceBase* FindRenderBufferSurface(const RenderBuffer& buffer)
{
    const uint32_t generation = buffer.m_SurfaceGeneration;
    if (buffer.m_RenderTextureInstanceID == 0)
    {
        if (!IsGfxDevice())
            return nullptr;
        GfxDevice& device = GetGfxDevice();
        for (RenderSurfaceBase* surface : {device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface()})
            if (IsSurface(surface, generation))
                return surface;
        return nullptr;
    }
    ::Object* object = ::Object::IDToPointer(buffer.m_RenderTextureInstanceID);
    auto* texture = dynamic_cast<::RenderTexture*>(object);
    if (texture == nullptr)
        return nullptr;
    for (RenderSurfaceBase* surface : {texture->GetColorSurface(), texture->GetDepthSurface()})
        if (IsSurface(surface, generation))
            return surface;
    return nullptr;
}

RenderSurfaceBase& SurfaceForActions(const RenderBuffer& buffer)
{
    RenderSurfaceBase* surface = buffer.Resolve();
    if (surface == nullptr)
        ::Scripting::RaiseInvalidOperationException("%s", RenderBuffer::kNoLongerValidMessage);
    return *surface;
}
} // namespace

RenderBuffer RenderBuffer::Of(const ::RenderTexture* texture, const RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return RenderBuffer();
    return RenderBuffer{texture != nullptr ? texture->GetInstanceID() : 0, surface->generation};
}

RenderSurfaceBase* RenderBuffer::Resolve() const
{
    if (IsEmpty())
        return nullptr;
    RenderSurfaceBase* surface = FindRenderBufferSurface(*this);
    if (surface == nullptr)
        ::Scripting::RaiseInvalidOperationException("%s", kNoLongerValidMessage);
    return surface;
}

RenderBufferLoadAction RenderBuffer::get_loadAction() const
{
    return static_cast<RenderBufferLoadAction>(SurfaceForActions(*this).loadAction);
}

void RenderBuffer::set_loadAction(RenderBufferLoadAction action) const
{
    SurfaceForActions(*this).loadAction = static_cast<int>(action);
}

RenderBufferStoreAction RenderBuffer::get_storeAction() const
{
    return static_cast<RenderBufferStoreAction>(SurfaceForActions(*this).storeAction);
}

void RenderBuffer::set_storeAction(RenderBufferStoreAction action) const
{
    SurfaceForActions(*this).storeAction = static_cast<int>(action);
}
} // namespace OrvaneEngine
