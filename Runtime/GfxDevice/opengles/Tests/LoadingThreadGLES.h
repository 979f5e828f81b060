#pragma once
// Test helper: what a loading thread does with the data context. On a thread of its own, with
// its own entry points, it makes the context current, uploads a 2 x 2 texture of one colour,
// waits for the upload to complete (the main context may only use it then) and lets the
// context go again.
#include "Platform/GLES/GlesContext.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include <cstdint>
#include <thread>

// The GL name of the texture; 0 when the context could not be made current or GL failed.
inline uint32_t UploadTextureOnLoadingThread(GlesContext* data, GfxDeviceLevelGL level, const uint8_t rgba[4])
{
    uint32_t texture = 0;
    std::thread loader(
        [&]
        {
            if (!GlesContext::SetCurrent(data))
                return;
            ApiGLES upload;
            upload.Load(level);
            uint8_t texels[4 * 4];
            for (int i = 0; i < 16; ++i)
                texels[i] = rgba[i % 4];
            upload.glGenTextures(1, &texture);
            upload.glBindTexture(GL_TEXTURE_2D, texture);
            upload.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            upload.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            upload.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
            upload.glFinish();
            if (upload.glGetError() != GL_NO_ERROR)
                texture = 0;
            GlesContext::SetCurrent(nullptr);
        });
    loader.join();
    return texture;
}
