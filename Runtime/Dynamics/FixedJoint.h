#pragma once
// Welds the own body to the connected body (or the world) in the relative pose they have when
// the joint's frames are set up.
#include "Runtime/Dynamics/Joint.h"

class FixedJoint : public Joint
{
    ORVANE_DECLARE_OBJECT(FixedJoint, Joint, 138, "FixedJoint")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    FixedJoint(MemLabelIdentifier label, ObjectCreationMode mode);
    ~FixedJoint() override;

    void Reset() override;
    void Create() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

void RegisterClass_FixedJoint();
