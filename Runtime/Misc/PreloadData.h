#pragma once
// PreloadData: the list of assets a serialised file asks to be loaded before its other
// objects ("m_Assets").
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

class PreloadData : public NamedObject
{
    ORVANE_DECLARE_OBJECT(PreloadData, NamedObject, kClassPreloadData, "PreloadData")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    PreloadData(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode), m_Assets(label) {}

    void GetInstanceIDArray(dynamic_array<int>& out) const
    {
        for (const PPtr<Object>& asset : m_Assets)
            out.push_back(asset.GetInstanceID());
    }
    dynamic_array<PPtr<Object>>& GetAssets() { return m_Assets; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    dynamic_array<PPtr<Object>> m_Assets;
};
void RegisterClass_PreloadData();
