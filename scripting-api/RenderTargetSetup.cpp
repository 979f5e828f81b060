/*
 * Gathers the buffers of a target switch and the actions that go with them. The short constructor
 * checks the colour count, copies the buffers, then drains their pending actions through
 * LoadActions and StoreActions, while the long one moves in the lists it is given. Because
 * draining writes to the caller's buffers, building a second setup from them finds Load and Store
 * unless new actions were set in between.
 */
#include "scripting-api/RenderTargetSetup.h"

#include "Runtime/Scripting/ScriptingExceptions.h"

#include <utility>

namespace OrvaneEngine
{
namespace
{
void CheckColorBufferCount(const std::vector<RenderBuffer>& colors)
{
    // Exactly 8 colours pass; 9 raise.
    if (colors.size() > RenderTargetSetup::kMaxColorBuffers)
        ::Scripting::RaiseArgumentException("%s", RenderTargetSetup::kTooManyColorsMessage);
}
} // namespace

RenderTargetSetup::RenderTargetSetup(std::vector<RenderBuffer> colors, const RenderBuffer& depthBuffer, int mip,
                                     int face, std::vector<RenderBufferLoadAction> colorLoads,
                                     std::vector<RenderBufferStoreAction> colorStores,
                                     RenderBufferLoadAction depthLoadAction, RenderBufferStoreAction depthStoreAction)
    : color(std::move(colors)), depth(depthBuffer), mipLevel(mip), cubemapFace(face), colorLoad(std::move(colorLoads)),
      colorStore(std::move(colorStores)), depthLoad(depthLoadAction), depthStore(depthStoreAction)
{
}

// Members initialise in declaration order, so the comma expression in color runs the count check
// before LoadActions and StoreActions reset anything: a refused list keeps its pending actions.
// The depth buffer's actions are read but not reset.
RenderTargetSetup::RenderTargetSetup(const std::vector<RenderBuffer>& colors, const RenderBuffer& depthBuffer, int mip,
                                     int face)
    : color((CheckColorBufferCount(colors), colors)), depth(depthBuffer), mipLevel(mip), cubemapFace(face),
      colorLoad(LoadActions(colors)), colorStore(StoreActions(colors)), depthLoad(depthBuffer.get_loadAction()),
      depthStore(depthBuffer.get_storeAction())
{
}

std::vector<RenderBufferLoadAction> RenderTargetSetup::LoadActions(const std::vector<RenderBuffer>& buffers)
{
    std::vector<RenderBufferLoadAction> actions;
    actions.reserve(buffers.size());
    for (const RenderBuffer& buffer : buffers)
    {
        // Read before the reset on the next line; swapped, every entry would be Load.
        actions.push_back(buffer.get_loadAction());
        buffer.set_loadAction(RenderBufferLoadAction::Load);
    }
    return actions;
}

std::vector<RenderBufferStoreAction> RenderTargetSetup::StoreActions(const std::vector<RenderBuffer>& buffers)
{
    std::vector<RenderBufferStoreAction> actions;
    actions.reserve(buffers.size());
    for (const RenderBuffer& buffer : buffers)
    {
        actions.push_back(buffer.get_storeAction());
        buffer.set_storeAction(RenderBufferStoreAction::Store);
    }
    return actions;
}
} // namespace OrvaneEngine
