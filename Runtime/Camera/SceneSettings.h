#pragma once
// SceneSettings: the scene's baked occlusion data and the tables mapping its object and gate
// user IDs to renderers and occlusion portals. Loading hands the stored bytes to the occlusion
// module and asks the renderer scene to rebuild its static occlusion state at the next camera
// render. Without an occlusion module the bytes are kept as they are and written back unread.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace Umbra
{
class Tome;
}
class Renderer;
class OcclusionPortal;

class SceneSettings : public LevelGameManager
{
    ORVANE_DECLARE_OBJECT(SceneSettings, LevelGameManager, 29, "SceneSettings")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    SceneSettings(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SceneSettings() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    bool ShouldWriteForBuild() const override { return HasOcclusionData(); }

    // Releases the loaded occlusion data (through the module) or the kept bytes.
    void Cleanup();
    // Loads bytes as the scene's occlusion data, replacing what was there; empty clears it.
    void SetOcclusionData(const uint8_t* bytes, size_t size);

    const Umbra::Tome* GetUmbraTome() const { return m_UmbraTome; }
    bool HasOcclusionData() const { return m_UmbraTome != nullptr || !m_KeptPVSData.empty(); }
    dynamic_array<PPtr<Renderer>>& GetPVSObjectsArray() { return m_PVSObjectsArray; }
    dynamic_array<PPtr<OcclusionPortal>>& GetPVSPortalsArray() { return m_PVSPortalsArray; }
    const dynamic_array<PPtr<Renderer>>& GetPVSObjectsArray() const { return m_PVSObjectsArray; }
    const dynamic_array<PPtr<OcclusionPortal>>& GetPVSPortalsArray() const { return m_PVSPortalsArray; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // The bytes that "m_PVSData" stores: from the module when it loaded them, else as kept.
    dynamic_array<uint8_t> StoredPVSData() const;

    const Umbra::Tome* m_UmbraTome = nullptr;
    // Only while no occlusion module is present: the stored block, so saving loses nothing.
    dynamic_array<uint8_t> m_KeptPVSData;
    dynamic_array<PPtr<Renderer>> m_PVSObjectsArray;
    dynamic_array<PPtr<OcclusionPortal>> m_PVSPortalsArray;
};

SceneSettings& GetSceneSettings();
// Null when the active scene carries none.
SceneSettings* GetSceneSettingsPtr();
void RegisterClass_SceneSettings();
