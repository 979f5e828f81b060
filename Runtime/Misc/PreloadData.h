#pragma once
// PreloadData: the list of assets a serialised file asks to be loaded before its other
// objects ("m_Assets"), and the names of the asset bundles whose preload data must be loaded
// as well ("m_Dependencies").
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <string>
#include <vector>

class PreloadData : public NamedObject
{
    ORVANE_DECLARE_OBJECT(PreloadData, NamedObject, kClassPreloadData, "PreloadData")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    PreloadData(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode), m_Assets(label) {}

    // Replaces the contents with the assets' instance IDs, in order.
    void GetInstanceIDArray(dynamic_array<int>& out) const
    {
        out.clear();
        for (const PPtr<Object>& asset : m_Assets)
            out.push_back(asset.GetInstanceID());
    }
    dynamic_array<PPtr<Object>>& GetAssets() { return m_Assets; }
    std::vector<std::string>& GetDependencies() { return m_Dependencies; }
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    dynamic_array<PPtr<Object>> m_Assets;
    std::vector<std::string> m_Dependencies;
};
void RegisterClass_PreloadData();
