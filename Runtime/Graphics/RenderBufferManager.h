#pragma once
// RenderBufferManager: the process-wide pool of temporary render textures. Render loops,
// image effects, grab passes, command buffers and scripts take a texture of a size and format
// with GetTempBuffer and hand it back with ReleaseTempBuffer; a released texture waits in the
// free list for the next request that matches it exactly. The player loop collects textures
// left unused for more than 15 frames, and a scene load collects every free one.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <list>
#include <set>
#include <utility>

class RenderTexture;

// How a temporary texture reads and writes colour: 0 follows the active colour space.
enum RenderTextureReadWrite : int
{
    kRTReadWriteDefault = 0,
    kRTReadWriteLinear = 1,
    kRTReadWriteSRGB = 2,
};

class RenderBufferManager
{
public:
    // Request flags of GetTempBuffer.
    enum : uint32_t
    {
        kRBCubemap = 1 << 0,        // a cube map: square and a power of two
        kRBCreatedLater = 1 << 1,   // made on first use; a reused texture is discarded now
        kRBPoolDepthOption = 1 << 2 // the depth-surface creation option, matched on reuse
    };
    // Collection age of the per-frame step.
    static constexpr int kDefaultMaximumAge = 15;

    RenderBufferManager() = default;
    RenderBufferManager(const RenderBufferManager&) = delete;
    RenderBufferManager& operator=(const RenderBufferManager&) = delete;

    // A width or height at most 0 takes the current camera's viewport (a negative -n divides
    // it by n). Null for a bad request or with no camera to size from.
    RenderTexture* GetTempBuffer(int width, int height, DepthBufferFormat depthFormat, RenderTextureFormat colorFormat,
                                 uint32_t flags, RenderTextureReadWrite readWrite, int antiAliasing);
    // Null does nothing; a texture that is not taken from the pool is reported and kept.
    void ReleaseTempBuffer(RenderTexture* texture);
    // Advances the frame and destroys free textures older than the age (or from the future).
    void GarbageCollect(int maximumAge);
    // Destroys every taken and free texture.
    void Cleanup();

    size_t GetFreeCount() const { return m_FreeTextures.size(); }
    size_t GetTakenCount() const { return m_TakenTextures.size(); }
    int GetCreatedCount() const { return m_CreatedCount; }
    int GetFrame() const { return m_Frame; }

    // Engine start (without graphics) and shut-down. Cleanup frees the lists, not the textures.
    static void InitRenderBufferManager();
    static void CleanupRenderBufferManager();

private:
    RenderTexture* TakeFreeTexture(int width, int height, DepthBufferFormat depthFormat,
                                   RenderTextureFormat colorFormat, TextureDimension dimension, bool srgb,
                                   int antiAliasing, uint32_t flags);

    std::list<std::pair<int32_t, PPtr<RenderTexture>>> m_FreeTextures; // oldest release first
    std::set<PPtr<RenderTexture>> m_TakenTextures;
    int32_t m_CreatedCount = 0;
    int32_t m_Frame = 0;
};

// The manager; GetRenderBufferManagerPtr is null before start-up and after shut-down.
RenderBufferManager& GetRenderBufferManager();
RenderBufferManager* GetRenderBufferManagerPtr();
