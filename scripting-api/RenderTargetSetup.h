#pragma once
// RenderTargetSetup: the full description of a render target switch: up to eight colour
// buffers with their load and store actions, a depth buffer with its own, a mip level and a
// cube face (-1 none). The short constructors take each buffer's pending actions, resetting
// the colour buffers' as they read them.
#include "scripting-api/RenderBuffer.h"

#include <vector>

namespace OrvaneEngine
{
struct RenderTargetSetup
{
    RenderTargetSetup(std::vector<RenderBuffer> colors, const RenderBuffer& depth, int mipLevel, int cubemapFace,
                      std::vector<RenderBufferLoadAction> colorLoads, std::vector<RenderBufferStoreAction> colorStores,
                      RenderBufferLoadAction depthLoad, RenderBufferStoreAction depthStore);
    // More than eight colours raise "ArgumentException".
    RenderTargetSetup(const std::vector<RenderBuffer>& colors, const RenderBuffer& depth, int mipLevel = 0,
                      int cubemapFace = -1);
    RenderTargetSetup(const RenderBuffer& color, const RenderBuffer& depth, int mipLevel = 0, int cubemapFace = -1)
        : RenderTargetSetup(std::vector<RenderBuffer>{color}, depth, mipLevel, cubemapFace)
    {
    }

    // Each buffer's pending action, reset to 0 as it is read.
    static std::vector<RenderBufferLoadAction> LoadActions(const std::vector<RenderBuffer>& buffers);
    static std::vector<RenderBufferStoreAction> StoreActions(const std::vector<RenderBuffer>& buffers);

    std::vector<RenderBuffer> color;
    RenderBuffer depth;
    int mipLevel = 0;
    int cubemapFace = -1;
    std::vector<RenderBufferLoadAction> colorLoad;
    std::vector<RenderBufferStoreAction> colorStore;
    RenderBufferLoadAction depthLoad = RenderBufferLoadAction::Load;
    RenderBufferStoreAction depthStore = RenderBufferStoreAction::Store;

    static constexpr size_t kMaxColorBuffers = 8;
    static constexpr const char* kTooManyColorsMessage = "More than 8 color buffers were given for a render target";
};
} // namespace OrvaneEngine
