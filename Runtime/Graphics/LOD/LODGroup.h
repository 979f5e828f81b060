#pragma once
// LODGroup: sorts a game object's renderers into up to eight levels of detail, each with the
// screen-relative height below which the next coarser level takes over. While its game object
// is active the group holds an entry in the global LOD group manager (entry 0 while the
// component is disabled, which culling treats as always empty) and tags its renderers' scene
// nodes with that entry and their level bits. The first group to claim a renderer keeps it.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <vector>

class Renderer;
class MinMaxAABB;

class LODGroup : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(LODGroup, Orvane::Component, 205, "LODGroup")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    struct LODRenderer
    {
        DECLARE_SERIALIZE(LODRenderer)
        PPtr<Renderer> renderer;
    };
    struct LOD
    {
        DECLARE_SERIALIZE(LOD)
        float screenRelativeHeight = 0.0f;
        float fadeTransitionWidth = 0.0f;
        std::vector<LODRenderer> renderers;
    };
    // The stored level of version 1 data, which kept a fade mode per level.
    struct LODStruct50
    {
        DECLARE_SERIALIZE(LODStruct50)
        float screenRelativeHeight = 0.0f;
        int fadeMode = 0;
        float fadeTransitionWidth = 0.0f;
        std::vector<LODRenderer> renderers;
    };

    LODGroup(MemLabelIdentifier label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Orvane::DeactivateOperation operation) override;
    void CheckConsistency() override;
    void Reset() override;
    void SmartReset() override;
    void MainThreadCleanup() override;

    static void InitializeClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point);
    float GetSize() const { return m_Size; }
    void SetSize(float size);
    int GetFadeMode() const { return m_FadeMode; }
    void SetFadeMode(int mode);
    bool GetAnimateCrossFading() const { return m_AnimateCrossFading; }
    void SetAnimateCrossFading(bool animate);
    // Cut to kMaximumLODLevels levels.
    void SetLODArray(const std::vector<LOD>& lods);
    const std::vector<LOD>& GetLODs() const { return m_LODs; }
    int GetLODCount() const { return static_cast<int>(m_LODs.size()); }
    const LOD& GetLOD(int level) const { return m_LODs[level]; }

    // -1 unregistered, 0 registered while disabled, from 1 the manager's entry.
    int GetLODGroupManagerIndex() const { return m_LODGroupManagerIndex; }
    float GetWorldSpaceScale() const;
    Vector3f GetWorldReferencePoint() const;
    LODGroupDescription Describe() const;

    void SyncLODGroupManager();
    void NotifyLODGroupManagerIndexChange(int index);
    // The group's entry and the bits of every level listing the renderer.
    void GetLODGroupIndexAndMask(const Renderer* renderer, uint32_t& index, uint32_t& mask) const;
    // A renderer that goes away leaves the group.
    void RemoveFromCachedRenderers(Renderer* renderer);
    void OnTransformChanged(int changeMask);
    size_t GetCachedRendererCount() const { return m_CachedRenderers.size(); }

    // Version 1 levels into this group's.
    void UpgradeFrom50Asset(const std::vector<LODStruct50>& old);

private:
    void Create();
    void Cleanup();
    void RegisterCachedRenderers();
    void ClearCachedRenderers();

    Vector3f m_LocalReferencePoint;
    float m_Size;
    int m_FadeMode;
    bool m_AnimateCrossFading;
    std::vector<LOD> m_LODs;
    int m_LODGroupManagerIndex;
    bool m_Enabled;
    dynamic_array<Renderer*> m_CachedRenderers;
};

void RegisterClass_LODGroup();

// ---- LOD utilities ----

// The bounds of every level's renderers in the group's local space.
void GetLODGroupAABB(MinMaxAABB& out, LODGroup& group);
// Reference point and size from those bounds; (0, 0, 0) and 1 when there are none.
void CalculateLODGroupBoundingBox(LODGroup& group);
// Level -1 ends the forcing.
void ForceLODLevel(LODGroup& group, int level);
