#pragma once
// Textures made from video frames without the engine copying them: a cache owns the textures
// it made; a frame (4-byte B, G, R, A pixels, rows top-down as the camera delivers them) is
// uploaded as BGRA; a readable render target is a pixel buffer with a plain RGBA texture the
// engine renders into. Nothing is flipped. OpenGL ES only on this host.
#include <cstdint>
#include <vector>

struct CVPixelBuffer
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra;
};

struct CVTextureCache;
struct CVTextureCacheTexture;

// Null (with "Error at CVOpenGLESTextureCacheCreate: %d") without a GLES device.
CVTextureCache* CreateCVTextureCache();
void FlushCVTextureCache(CVTextureCache* cache);
void ReleaseCVTextureCache(CVTextureCache* cache);
// Null (with "Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d") for an image of
// another size than claimed or without data.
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
// The frame's texture (0 on failure); width and height are the frame's.
uint32_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, const CVPixelBuffer* frame, int* width, int* height);
uint32_t CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling);
void CMVideoSampling_Uninitialize(CMVideoSampling* sampling);
// Tests: how many flushes the caches saw.
int CVTextureCacheFlushCount(const CVTextureCache* cache);
