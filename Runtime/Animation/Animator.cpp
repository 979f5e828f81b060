#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/torvik/animation/avatar.h"

ORVANE_IMPLEMENT_OBJECT(Animator, false)

void RegisterClass_Animator()
{
    RegisterInitializeClassCallback(Animator::kClassID, &Animator::RegisterClass, &Animator::InitializeClass, nullptr,
                                    &Animator::CleanupClass);
}

void Animator::InitializeClass()
{
    HumanTrait::InitializeClass();
    torvik::animation::AvatarConstant::InitializeClass();
}

void Animator::CleanupClass()
{
    HumanTrait::CleanupClass();
}

Animator::Animator(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

int Animator::Sample(AnimationClip&, float)
{
    // No controller can be assigned yet.
    return 0;
}

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Animator)
