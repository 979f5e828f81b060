#pragma once
// SpeedTreeWindAsset: the named asset that keeps the wind of one tree model. Loaded, it lends
// its wind to the tree wind manager as that model's global wind; it owns the wind, the manager
// only points to it until the asset's clean-up.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Terrain/SpeedTreeWind.h"

class SpeedTreeWindAsset : public NamedObject
{
    ORVANE_DECLARE_OBJECT(SpeedTreeWindAsset, NamedObject, 228, "SpeedTreeWindAsset")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    SpeedTreeWindAsset(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SpeedTreeWindAsset() override;

    // Registers the wind whatever the mode.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    SpeedTreeWind& GetWind() { return m_Wind; }
    const SpeedTreeWind& GetWind() const { return m_Wind; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    SpeedTreeWind m_Wind;
};

void RegisterClass_SpeedTreeWindAsset();
