#pragma once
// A kit system whose outputs are rectangles of its atlas's textures (found through the runtime
// manager's scene mapping). It holds a share of the atlas's use count per output texture and
// gives it back when the kit destroys it, on whichever thread that happens.
#include "Platform/GI/Systems.h"

struct DynamicOutputTextures;

class AtlasedSystem : public Enlighten::CpuSystem
{
public:
    AtlasedSystem() : Enlighten::CpuSystem(0) {}
    ~AtlasedSystem() override;

    Enlighten::IGpuTexture* AllocateSolutionSpace(Enlighten::IGpuTextureAllocator* allocator, int outputType,
                                                  Enlighten::TextureFormat format) override;
    // Each pending output marks its atlas texture dirty for the next apply.
    void UpdateGpuTexture() override;

    DynamicOutputTextures* GetAtlas() const { return m_Atlas; }

private:
    DynamicOutputTextures* m_Atlas = nullptr;
    // Which outputs hold a share of the atlas's use count.
    bool m_HoldsShare[Enlighten::kOutputTextureTypeCount] = {};
};
