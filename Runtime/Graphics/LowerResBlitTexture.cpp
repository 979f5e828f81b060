/*
 * Records the size and texel size of the native texture to be blitted and, except for API 4, maps
 * this texture's identifier to it.
 */
#include "Runtime/Graphics/LowerResBlitTexture.h"

#include "Runtime/GfxDevice/TextureIdMap.h"

LowerResBlitTexture::~LowerResBlitTexture()
{
    MainThreadCleanup();
}

void LowerResBlitTexture::MainThreadCleanup()
{
    TextureIdMap::RemoveTexture(GetTextureID());
    Texture::MainThreadCleanup();
}

void LowerResBlitTexture::UpdateFromNative(int api, uintptr_t nativeTexture, int width, int height)
{
    m_Width = width;
    m_Height = height;
    // A width of 0 gives 1 instead of a division by zero.
    m_TexelSizeX = width > 0 ? 1.0f / static_cast<float>(width) : 1.0f;
    const float y = height > 0 ? 1.0f / static_cast<float>(height) : 1.0f;
    // Metal's textures run top-down.
    m_TexelSizeY = api == 4 ? -y : y;
    if (api != 4)
        TextureIdMap::UpdateTexture(GetTextureID(), nativeTexture);
}
