/*
 * Links a group into gAllLightProbeGroups through the list node it carries when it enters the
 * manager, and unlinks it through the same node when it leaves.
 */
#include "Runtime/Graphics/LightProbeGroup.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

ORVANE_IMPLEMENT_OBJECT(LightProbeGroup, false)

List<LightProbeGroup> gAllLightProbeGroups;

void RegisterClass_LightProbeGroup()
{
    RegisterInitializeClassCallback(LightProbeGroup::kClassID, &LightProbeGroup::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

LightProbeGroup::LightProbeGroup(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode), m_Node(this)
{
}

void LightProbeGroup::AddToManager()
{
    gAllLightProbeGroups.push_back(m_Node);
}

void LightProbeGroup::RemoveFromManager()
{
    m_Node.RemoveFromList();
}

template<class TransferFunction>
void LightProbeGroup::Transfer(TransferFunction& transfer)
{
    // The list node is run-time state and isn't stored, so the base class's fields are the whole
    // stored form.
    Super::Transfer(transfer);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(LightProbeGroup)
