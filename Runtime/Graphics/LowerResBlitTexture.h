#pragma once
// The hidden texture the back-buffer blit draws with: it owns no pixels, only an engine
// texture identifier that the device maps to whatever native texture is blitted, with that
// texture's size and texel size.
#include "Runtime/Graphics/Texture.h"

#include <cstdint>

class LowerResBlitTexture : public Texture
{
public:
    LowerResBlitTexture(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode) {}
    ~LowerResBlitTexture() override;

    TextureDimension GetDimension() const override { return kTexDim2D; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    // Owns no pixels: nothing to apply, upload, unload or extract.
    void ApplySettings() override {}
    void UploadToGfxDevice() override {}
    void UnloadFromGfxDevice(bool) override {}
    bool ExtractImageImpl(ImageReference*, int, bool, int) const override { return false; }
    size_t GetStorageMemorySize() const { return 0; }
    // Takes the identifier out of the engine's texture-identifier map.
    void MainThreadCleanup() override;

    // The native texture (API 4: a Metal texture; OpenGL ES: the device's texture record)
    // of `width` x `height` that drawing this texture samples.
    void UpdateFromNative(int api, uintptr_t nativeTexture, int width, int height);

private:
    int m_Width = 0;
    int m_Height = 0;
};
