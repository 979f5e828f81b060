#pragma once
// The kit's output textures as the engine gives them: a rectangle of an atlas texture's CPU
// pixels. The updater finds the pixels again each time the kit asks (the texture may have
// moved its pixel data since), so no pointer into a texture is kept; Update does nothing since
// the kit has already written the pixels and the runtime applies the atlas itself.
#include "Platform/GI/Systems.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <cstddef>
#include <cstdint>

class Texture2D;

class OrvaneGPUTextureUpdater : public Enlighten::IGpuTextureUpdater
{
public:
    // The rectangle starts `offset` bytes into the texture's first image.
    OrvaneGPUTextureUpdater(Enlighten::TextureFormat format, uint32_t rowPitch, Texture2D* texture, size_t offset,
                            int width, int height, int colorSpace, float rgbmRange, int outputType);
    void Release() override;
    ~OrvaneGPUTextureUpdater() override = default;
    // Null when there is no texture, it has no CPU pixels, or the rectangle does not fit them.
    void* GetCpuAccessiblePointer(int mip) override;
    uint32_t GetRowPitch() const override { return m_RowPitch; }
    uint32_t GetSlicePitch() const override { return 0; }
    int GetNumMipLevels() const override { return 1; }
    void Update() override {}
    void Update(const Enlighten::TextureSubsection&) override {}
    void UpdateOnWorkerThread() override {}
    void UpdateOnWorkerThread(const Enlighten::TextureSubsection&) override {}
    bool IsFormat(Enlighten::TextureFormat format) const override { return format == m_Format; }
    float GetRgbmRange() const override { return m_RgbmRange; }
    bool IsLinearColourSpace() const override;
    int GetOutputType() const { return m_OutputType; }

private:
    Enlighten::TextureFormat m_Format;
    uint32_t m_RowPitch;
    PPtr<Texture2D> m_Texture;
    size_t m_Offset;
    int m_Width;
    int m_Height;
    int m_ColorSpace;
    float m_RgbmRange;
    int m_OutputType;
};

class OrvaneGPUTexture : public Enlighten::IGpuTexture
{
public:
    // Null for a null updater; the texture owns it from then.
    static OrvaneGPUTexture* Create(OrvaneGPUTextureUpdater* updater);
    void Release() override;
    ~OrvaneGPUTexture() override = default;
    Enlighten::IGpuTextureUpdater* GetUpdater() override { return m_Updater; }

private:
    explicit OrvaneGPUTexture(OrvaneGPUTextureUpdater* updater) : m_Updater(updater) {}
    OrvaneGPUTextureUpdater* m_Updater;
};

// The kit never asks for a texture of its own here: every create answers none; a cube map is
// tried (and destroyed again) so a failure is still reported.
class OrvaneGPUTextureAllocator : public Enlighten::IGpuTextureAllocator
{
public:
    Enlighten::IGpuTexture* CreateRenderable(int, int, Enlighten::TextureFormat) override { return nullptr; }
    Enlighten::IGpuTexture* Create(int, int, Enlighten::TextureFormat) override { return nullptr; }
    Enlighten::IGpuTexture* CreateCubeMap(int size, Enlighten::TextureFormat format) override;
    Enlighten::IGpuTexture* Create3D(int, int, int, Enlighten::TextureFormat) override { return nullptr; }
};
