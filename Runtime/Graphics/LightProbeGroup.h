#pragma once
// LightProbeGroup: the scene component that marks where light probes were placed. At run time it
// carries no data of its own; while enabled and active it keeps itself in the list of live groups.
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/LinkedList.h"

class LightProbeGroup : public Behaviour
{
    ORVANE_DECLARE_OBJECT(LightProbeGroup, Behaviour, 220, "LightProbeGroup")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    LightProbeGroup(MemLabelIdentifier label, ObjectCreationMode mode);

    void AddToManager() override;
    void RemoveFromManager() override;
    bool IsInManager() const { return m_Node.IsInList(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    ListNode<LightProbeGroup> m_Node;
};

// Every enabled and active group, in the order they became so.
extern List<LightProbeGroup> gAllLightProbeGroups;
void RegisterClass_LightProbeGroup();
