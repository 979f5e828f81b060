/*
 * Keeps a level's occlusion data in one of two forms: a tome loaded by the occlusion module or,
 * with no module present, the raw bytes. SetOcclusionData picks the form and StoredPVSData turns
 * either back into bytes, so Transfer handles a single field whichever is held. Cleanup drops both
 * forms, and replacement, main-thread teardown and destruction all go through it. The renderer
 * scene may hold the same tome pointer, so it is told to let go before MainThreadCleanup releases
 * the tome.
 */
#include "Runtime/Camera/SceneSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"

#include <cstring>

SceneSettings::SceneSettings(MemLabelIdentifier label, ObjectCreationMode mode)
    : LevelGameManager(label, mode), m_KeptPVSData(label), m_PVSObjectsArray(label), m_PVSPortalsArray(label)
{
}

SceneSettings::~SceneSettings()
{
    // After MainThreadCleanup this finds a null tome and empty bytes and does nothing more.
    Cleanup();
}

void SceneSettings::Cleanup()
{
    if (m_UmbraTome != nullptr)
    {
        // A tome only exists when a module loaded it; one that left since cannot be called.
        if (IUmbra* umbra = GetIUmbra())
            umbra->CleanupUmbraTomeData(m_UmbraTome);
        // Nulled even when no module answered, so a second call cannot release the same tome
        // twice.
        m_UmbraTome = nullptr;
    }
    m_KeptPVSData.clear();
}

void SceneSettings::SetOcclusionData(const uint8_t* bytes, size_t size)
{
    // The old data goes first, so bytes must not point into m_KeptPVSData, and a size of 0 ends
    // with neither form held.
    Cleanup();
    if (size == 0)
        return;
    if (IUmbra* umbra = GetIUmbra())
        m_UmbraTome = umbra->LoadUmbraTome(bytes, size);
    else
        m_KeptPVSData.assign(bytes, bytes + size);
}

dynamic_array<uint8_t> SceneSettings::StoredPVSData() const
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    IUmbra* umbra = GetIUmbra();
    if (m_UmbraTome != nullptr && umbra != nullptr)
    {
        const size_t size = umbra->GetTomeSize(m_UmbraTome);
        const uint8_t* start = reinterpret_cast<const uint8_t*>(m_UmbraTome);
        bytes.assign(start, start + size);
    }
    else
    {
        bytes.assign(m_KeptPVSData.begin(), m_KeptPVSData.end());
    }
    return bytes;
}

void SceneSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Orvane::GetRendererScene().CleanupPVSAndRequestRebuild();
}

void SceneSettings::MainThreadCleanup()
{
    // The renderer scene lets go of the data before it is released.
    if (m_UmbraTome != nullptr && Orvane::GetRendererScene().GetUmbraTome() == m_UmbraTome)
        Orvane::GetRendererScene().CleanupPVSAndRequestRebuild();
    Cleanup();
    Super::MainThreadCleanup();
}

SceneSettings& GetSceneSettings()
{
    // An unchecked cast: the context must hold this manager. GetSceneSettingsPtr is the call for
    // when it may be absent.
    return static_cast<SceneSettings&>(GetManagerFromContext(ManagerContext::kSceneSettings));
}

SceneSettings* GetSceneSettingsPtr()
{
    return dynamic_object_cast<SceneSettings>(GetManagerPtrFromContext(ManagerContext::kSceneSettings));
}

ORVANE_IMPLEMENT_OBJECT(SceneSettings, false)

void RegisterClass_SceneSettings()
{
    RegisterInitializeClassCallback(SceneSettings::kClassID, &SceneSettings::RegisterClass, nullptr, nullptr, nullptr);
}

// ---- Serialisation ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void SceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    // Reference remapping only visits the tables: the block, however large, holds no reference.
    if constexpr (!TransferFunction::IsReading() && !TransferFunction::IsRemapPPtrTransfer())
        data = StoredPVSData();
    transfer.Transfer(data, "m_PVSData");
    // Data without the field (an older type tree) keeps the occlusion data already loaded.
    const bool readData = TransferFunction::IsReading() && transfer.DidReadLastProperty();
    // The byte block can end at any offset, so the stream is realigned before the two tables, in
    // reading and writing alike.
    transfer.Align();
    // A field that is present but empty gets here too, and clears the data.
    if (readData)
        SetOcclusionData(data.data(), data.size());
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(SceneSettings)
