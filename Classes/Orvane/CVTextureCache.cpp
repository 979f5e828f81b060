#include "Classes/Orvane/CVTextureCache.h"

#include "Classes/Orvane/GlesHelper.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

struct CVTextureCache
{
    std::vector<CVTextureCacheTexture*> textures;
    int flushes = 0;
};

struct CVTextureCacheTexture
{
    CVTextureCache* cache = nullptr;
    uint32_t name = 0;
    int width = 0;
    int height = 0;
    bool flipped = false; // a frame's rows went in top-down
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

// A frame the cache can take: its claimed size, whole pixels per row, every row's bytes there.
bool IsUsableImage(const CVPixelBuffer* image, int width, int height)
{
    if (!image || width <= 0 || height <= 0 || image->width != width || image->height != height ||
        image->Bytes() == nullptr)
        return false;
    const int64_t rowBytes = image->RowBytes();
    const int64_t packedRow = static_cast<int64_t>(width) * 4;
    if (rowBytes < packedRow || rowBytes % 4 != 0)
        return false;
    return static_cast<int64_t>(image->ByteCount()) >= rowBytes * (height - 1) + packedRow;
}

// Level 0 of the bound texture from the image's rows, as they come: made anew, or replaced in
// place when the texture already has the image's size. Rows apart by more than a pixel row go
// in as they lie where the context can skip the padding (ES 3), else through a packed copy.
void UploadRows(ApiGLES& gl, const CVPixelBuffer& image, bool replace)
{
    const int width = image.width, height = image.height;
    const uint8_t* data = image.Bytes();
    const bool padded = image.RowBytes() != width * 4;
    GfxDeviceGLES* device = GetRealGfxDeviceGLES();
    const bool rowLength = padded && device && !IsGfxLevelES2(device->GetGLDeviceLevel());
    std::vector<uint8_t> packed;
    if (padded && !rowLength)
    {
        packed.resize(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y)
            std::memcpy(packed.data() + static_cast<size_t>(y) * width * 4,
                        data + static_cast<size_t>(y) * image.RowBytes(), static_cast<size_t>(width) * 4);
        data = packed.data();
    }
    // The device uploads its own textures with the context's unpack state as it set it (rows
    // a byte apart): whatever the frame needs is put back afterwards.
    GLint alignment = 1;
    gl.glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (rowLength)
        gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, image.RowBytes() / 4);
    // GL_EXT_texture_format_BGRA8888: the internal format must be the BGRA one as well.
    if (replace)
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, data);
    else
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, data);
    if (rowLength)
        gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    CheckGLESError(__FILE__, __LINE__);
}

// The frame into an existing texture of its size, with the caller's 2D binding put back.
void ReplaceTextureRows(ApiGLES& gl, const CVTextureCacheTexture& texture, const CVPixelBuffer& image)
{
    GLint previous = 0;
    gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    gl.glBindTexture(GL_TEXTURE_2D, texture.name);
    UploadRows(gl, image, true);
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
    if (!cache || !gl || !IsUsableImage(image, width, height))
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", -6661);
        return nullptr;
    }
    auto* texture = new CVTextureCacheTexture();
    texture->cache = cache;
    texture->width = width;
    texture->height = height;
    texture->flipped = true;
    gl->glGenTextures(1, &texture->name);
    GLint previous = 0;
    gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    gl->glBindTexture(GL_TEXTURE_2D, texture->name);
    UploadRows(*gl, *image, false);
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
    {
        gl->glDeleteTextures(1, &texture->name);
        // GL unbinds a deleted texture: units the device believes hold the name hold nothing now,
        // and a name GL hands out again must be bound anew.
        if (GfxDeviceGLES* device = GetRealGfxDeviceGLES())
            device->InvalidateState();
    }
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

bool IsCVTextureFlipped(const CVTextureCacheTexture* texture)
{
    return texture != nullptr && texture->flipped;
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
    // A frame of the last one's size reuses its texture: the same name stays bound, and no
    // texture is made and dropped per frame.
    CVTextureCacheTexture* last = sampling->cvTextureCacheTexture;
    ApiGLES* gl = CacheApi();
    if (last && last->cache && gl && last->width == w && last->height == h && IsUsableImage(frame, w, h))
    {
        ReplaceTextureRows(*gl, *last, *frame);
        return last->name;
    }
    if (last)
    {
        ReleaseCVTextureCacheTexture(last);
        sampling->cvTextureCacheTexture = nullptr;
        FlushCVTextureCache(sampling->cvTextureCache);
    }
    sampling->cvTextureCacheTexture = CreateTextureFromCVTextureCache(sampling->cvTextureCache, frame, w, h);
    const uint32_t texture = GetGLTextureFromCVTextureCache(sampling->cvTextureCacheTexture);
    if (texture && gl)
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
