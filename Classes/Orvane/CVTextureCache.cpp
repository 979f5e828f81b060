#include "Classes/Orvane/CVTextureCache.h"

#include "Classes/Orvane/GlesHelper.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <algorithm>
#include <cstdio>

struct CVTextureCache
{
    std::vector<CVTextureCacheTexture*> textures;
    int flushes = 0;
};

struct CVTextureCacheTexture
{
    CVTextureCache* cache = nullptr;
    uint32_t name = 0;
};

namespace
{
ApiGLES* CacheApi()
{
    GfxDeviceGLES* device = GetRealGfxDeviceGLES();
    return device ? &device->GetApi() : nullptr;
}

// Linear, clamped, with the caller's 2D binding put back.
void SetUpTexture(ApiGLES& gl, uint32_t texture)
{
    GLint previous = 0;
    gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    CheckGLESError(__FILE__, __LINE__);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    CheckGLESError(__FILE__, __LINE__);
    gl.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}
} // namespace

CVTextureCache* CreateCVTextureCache()
{
    if (!CacheApi())
    {
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d\n", -6660);
        return nullptr;
    }
    return new CVTextureCache();
}

void FlushCVTextureCache(CVTextureCache* cache)
{
    if (cache)
        ++cache->flushes;
}

int CVTextureCacheFlushCount(const CVTextureCache* cache)
{
    return cache ? cache->flushes : 0;
}

void ReleaseCVTextureCache(CVTextureCache* cache)
{
    if (!cache)
        return;
    // Textures outliving their cache keep their names; they no longer point back.
    for (CVTextureCacheTexture* texture : cache->textures)
        texture->cache = nullptr;
    delete cache;
}

CVTextureCacheTexture* CreateTextureFromCVTextureCache(CVTextureCache* cache, const CVPixelBuffer* image, int width,
                                                       int height)
{
    ApiGLES* gl = CacheApi();
    if (!cache || !gl || !image || width <= 0 || height <= 0 || image->width != width || image->height != height ||
        image->bgra.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", -6661);
        return nullptr;
    }
    auto* texture = new CVTextureCacheTexture();
    texture->cache = cache;
    gl->glGenTextures(1, &texture->name);
    GLint previous = 0;
    gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    gl->glBindTexture(GL_TEXTURE_2D, texture->name);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // GL_EXT_texture_format_BGRA8888: the internal format must be the BGRA one as well.
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                     image->bgra.data());
    CheckGLESError(__FILE__, __LINE__);
    gl->glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    cache->textures.push_back(texture);
    return texture;
}

void ReleaseCVTextureCacheTexture(CVTextureCacheTexture* texture)
{
    if (!texture)
        return;
    if (CVTextureCache* cache = texture->cache)
        cache->textures.erase(std::remove(cache->textures.begin(), cache->textures.end(), texture),
                              cache->textures.end());
    if (ApiGLES* gl = CacheApi(); gl && texture->name)
        gl->glDeleteTextures(1, &texture->name);
    delete texture;
}

uint32_t GetGLTextureFromCVTextureCache(const CVTextureCacheTexture* texture)
{
    return texture ? texture->name : 0;
}

CVPixelBuffer* CreatePixelBufferForCVTextureCache(int width, int height)
{
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return nullptr;
    auto* buffer = new CVPixelBuffer();
    buffer->width = width;
    buffer->height = height;
    buffer->bgra.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    return buffer;
}

void ReleasePixelBuffer(CVPixelBuffer* buffer)
{
    delete buffer;
}

CVTextureCacheTexture* CreateReadableRTFromCVTextureCache(CVTextureCache* cache, int width, int height,
                                                          CVPixelBuffer** pixelBuffer)
{
    CVPixelBuffer* buffer = CreatePixelBufferForCVTextureCache(width, height);
    if (pixelBuffer)
        *pixelBuffer = buffer;
    ApiGLES* gl = CacheApi();
    if (!cache || !gl || !buffer)
        return nullptr;
    // The engine renders into it: a plain RGBA texture (the pixel buffer stays CPU-side).
    auto* texture = new CVTextureCacheTexture();
    texture->cache = cache;
    gl->glGenTextures(1, &texture->name);
    GLint previous = 0;
    gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    gl->glBindTexture(GL_TEXTURE_2D, texture->name);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    CheckGLESError(__FILE__, __LINE__);
    gl->glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    cache->textures.push_back(texture);
    return texture;
}

bool IsCVTextureFlipped(const CVTextureCacheTexture*)
{
    return false;
}

void CMVideoSampling_Initialize(CMVideoSampling* sampling)
{
    *sampling = CMVideoSampling();
    sampling->cvTextureCache = CreateCVTextureCache();
}

uint32_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, const CVPixelBuffer* frame, int* width, int* height)
{
    sampling->cvImageBuffer = frame;
    const int w = frame ? frame->width : 0;
    const int h = frame ? frame->height : 0;
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (sampling->cvTextureCacheTexture)
    {
        ReleaseCVTextureCacheTexture(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
        FlushCVTextureCache(sampling->cvTextureCache);
    }
    sampling->cvTextureCacheTexture = CreateTextureFromCVTextureCache(sampling->cvTextureCache, frame, w, h);
    const uint32_t texture = GetGLTextureFromCVTextureCache(sampling->cvTextureCacheTexture);
    if (texture)
        if (ApiGLES* gl = CacheApi())
            SetUpTexture(*gl, texture);
    return texture;
}

uint32_t CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling)
{
    return GetGLTextureFromCVTextureCache(sampling->cvTextureCacheTexture);
}

void CMVideoSampling_Uninitialize(CMVideoSampling* sampling)
{
    sampling->cvImageBuffer = nullptr;
    if (sampling->cvTextureCacheTexture)
        ReleaseCVTextureCacheTexture(sampling->cvTextureCacheTexture);
    sampling->cvTextureCacheTexture = nullptr;
    if (sampling->cvTextureCache)
        ReleaseCVTextureCache(sampling->cvTextureCache);
    sampling->cvTextureCache = nullptr;
}
