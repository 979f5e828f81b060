#pragma once
// Textures made from video frames without the engine copying them: a cache owns the textures
// it made; a frame (4-byte B, G, R, A pixels, rows top-down as the camera delivers them) is
// uploaded as BGRA, rows as they come, so texel row 0 is the picture's top: such a texture
// reports itself flipped. A readable render target is a pixel buffer with a plain RGBA texture
// the engine renders into (not flipped). OpenGL ES only on this host.
#include <cstddef>
#include <cstdint>
#include <vector>

struct CVPixelBuffer
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra; // the buffer's own pixels, rows packed
    // Or a view of pixels the frame's source keeps (not owned): externalBytes bytes, rows
    // bytesPerRow apart (0: packed).
    const uint8_t* external = nullptr;
    size_t externalBytes = 0;
    int bytesPerRow = 0;

    const uint8_t* Bytes() const { return external != nullptr ? external : bgra.data(); }
    size_t ByteCount() const { return external != nullptr ? externalBytes : bgra.size(); }
    int RowBytes() const { return bytesPerRow > 0 ? bytesPerRow : width * 4; }
};

struct CVTextureCache;
struct CVTextureCacheTexture;

// Null (with "Error at CVOpenGLESTextureCacheCreate: %d") without a GLES device.
CVTextureCache* CreateCVTextureCache();
void FlushCVTextureCache(CVTextureCache* cache);
void ReleaseCVTextureCache(CVTextureCache* cache);
// Null (with "Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d") for an image of
// another size than claimed, without data, or with rows shorter than its width or not whole
// pixels apart.
CVTextureCacheTexture* CreateTextureFromCVTextureCache(CVTextureCache* cache, const CVPixelBuffer* image, int width,
                                                       int height);
void ReleaseCVTextureCacheTexture(CVTextureCacheTexture* texture);
uint32_t GetGLTextureFromCVTextureCache(const CVTextureCacheTexture* texture);
CVPixelBuffer* CreatePixelBufferForCVTextureCache(int width, int height);
void ReleasePixelBuffer(CVPixelBuffer* buffer);
CVTextureCacheTexture* CreateReadableRTFromCVTextureCache(CVTextureCache* cache, int width, int height,
                                                          CVPixelBuffer** pixelBuffer);
bool IsCVTextureFlipped(const CVTextureCacheTexture* texture);

// A video source's sampler: one image and one texture alive at a time.
struct CMVideoSampling
{
    CVTextureCache* cvTextureCache = nullptr;
    CVTextureCacheTexture* cvTextureCacheTexture = nullptr;
    const CVPixelBuffer* cvImageBuffer = nullptr; // not owned: the source keeps its frame
};

void CMVideoSampling_Initialize(CMVideoSampling* sampling);
// The frame's texture (0 on failure); width and height are the frame's. A frame of the size of
// the last one is uploaded into the same texture.
uint32_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, const CVPixelBuffer* frame, int* width, int* height);
uint32_t CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling);
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling);
// Tests: how many flushes the caches saw.
int CVTextureCacheFlushCount(const CVTextureCache* cache);
