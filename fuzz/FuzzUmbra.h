#pragma once
// An occlusion module for the fuzz targets: it loads a copy of the block it is given (and
// reports that size back), answers the object table from the block itself (byte 0 the object
// count, the next bytes the user IDs), and otherwise finds nothing visible and no portals.
#include "Runtime/Interfaces/IUmbra.h"

#include <cstring>

namespace FuzzUmbra
{
class CopyingUmbra : public IUmbra
{
public:
    const Umbra::Tome* LoadUmbraTome(const uint8_t* data, size_t size) override
    {
        if (data == nullptr || size == 0)
            return nullptr;
        auto* block = new uint8_t[size + sizeof(size_t)];
        std::memcpy(block, &size, sizeof(size_t));
        std::memcpy(block + sizeof(size_t), data, size);
        ++loaded;
        return reinterpret_cast<const Umbra::Tome*>(block + sizeof(size_t));
    }
    void CleanupUmbraTomeData(const Umbra::Tome* tome) override
    {
        if (tome == nullptr)
            return;
        --loaded;
        delete[](reinterpret_cast<const uint8_t*>(tome) - sizeof(size_t));
    }
    size_t GetTomeSize(const Umbra::Tome* tome) override
    {
        size_t size = 0;
        std::memcpy(&size, reinterpret_cast<const uint8_t*>(tome) - sizeof(size_t), sizeof(size_t));
        return size;
    }
    int GetUmbraObjectCount(const Umbra::Tome* tome) override
    {
        return reportObjects ? static_cast<int>(Bytes(tome)[0]) : 0;
    }
    // Bytes past the block's end name an object no table has.
    int GetObjectUserID(const Umbra::Tome* tome, int index) override
    {
        const size_t at = static_cast<size_t>(index) + 1;
        return at < GetTomeSize(tome) ? static_cast<int>(static_cast<int8_t>(Bytes(tome)[at])) : 1000;
    }
    Umbra::ShadowCuller* CreateShadowCuller() override { return nullptr; }
    void DeleteShadowCuller(Umbra::ShadowCuller*) override {}
    Umbra::OcclusionBuffer* GetUmbraVisibilityOutputBuffer(Umbra::Visibility*) override { return nullptr; }
    Umbra::Visibility* AllocateVisibility(const Umbra::Tome*, int*, MemLabelIdentifier) override { return nullptr; }
    void FreeVisibility(Umbra::Visibility*, bool, MemLabelIdentifier) override {}
    void SetOcclusionPortalEnabled(const Umbra::Tome*, void*, int, bool) override {}
    void* SetupPortals() override { return nullptr; }
    void OcclusionCullLocalLights(LocalLightCullJobData&, BlockRange&) override {}
    int CullShadowCastersWithUmbraThreaded(ShadowCullingJobData&, BlockRange&, int) override { return 0; }
    void RemoveDuplicatesFromMultipleIndexLists(CullingOutput&, const Umbra::Tome*, Umbra::Visibility* const*,
                                                int) override
    {
    }
    bool QueryPortalVisibility(Umbra::Visibility*, const SceneCullingParameters*, uint32_t, int, int) override
    {
        return true;
    }
    void BuildMaskShadowCuller(Umbra::ShadowCuller*, Umbra::Visibility*, const SceneCullingParameters*, const Vector3f*,
                               const Vector3f*, int) override
    {
    }
    void CullDynamicObjectsUmbra(const AABB*, Umbra::OcclusionBuffer*, IndexList&) override {}
    void CullBoundingSpheresUmbra(const Vector4f*, Umbra::OcclusionBuffer*, int, int, uint8_t*, uint8_t, bool) override
    {
    }

    int loaded = 0;
    bool reportObjects = false;

private:
    static const uint8_t* Bytes(const Umbra::Tome* tome) { return reinterpret_cast<const uint8_t*>(tome); }
};
} // namespace FuzzUmbra
