/*
 * Lends the asset's wind to the tree wind manager on load and takes it back at clean-up, before
 * the base class cleans up.
 */
#include "Runtime/Terrain/SpeedTreeWindAsset.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Terrain/SpeedTreeWindManager.h"

ORVANE_IMPLEMENT_OBJECT(SpeedTreeWindAsset, false)

SpeedTreeWindAsset::SpeedTreeWindAsset(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

SpeedTreeWindAsset::~SpeedTreeWindAsset() = default;

void SpeedTreeWindAsset::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Waking again is harmless, since the manager ignores a wind whose address it already holds.
    SpeedTreeWindManager::GetInstance().RegisterGlobalWind(m_Wind);
}

void SpeedTreeWindAsset::MainThreadCleanup()
{
    // The manager keeps a plain pointer into this asset, which must be gone before the asset is.
    SpeedTreeWindManager::GetInstance().UnregisterGlobalWind(m_Wind);
    Super::MainThreadCleanup();
}

template<class TransferFunction>
void SpeedTreeWindAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Wind);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(SpeedTreeWindAsset)

void RegisterClass_SpeedTreeWindAsset()
{
    RegisterInitializeClassCallback(SpeedTreeWindAsset::kClassID, &SpeedTreeWindAsset::RegisterClass, nullptr, nullptr,
                                    nullptr);
}
