#include "Runtime/GameCode/Behaviour.h"

#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(Behaviour)

namespace
{
void BehaviourUpdateStep()
{
    GetBehaviourManager().Update();
}

void FixedBehaviourUpdateStep()
{
    GetFixedBehaviourManager().Update();
}

void LateBehaviourUpdateStep()
{
    GetLateBehaviourManager().Update();
}

void UpdateManagerUpdateStep()
{
    GetUpdateManager().Update();
}
} // namespace

Behaviour::Behaviour(MemLabelIdentifier label, ObjectCreationMode mode)
    : Orvane::Component(label, mode), m_Enabled(1), m_IsAdded(0)
{
}

bool Behaviour::IsGameObjectActive() const
{
    Orvane::GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

void Behaviour::SetEnabled(bool enabled)
{
    if (GetEnabled() == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::UpdateEnabledState(bool active)
{
    // The flag is written before the virtual call, so a subclass sees each change once even
    // when its AddToManager or RemoveFromManager changes the state again.
    if (!active)
    {
        if (m_IsAdded == 0)
            return;
        m_IsAdded = 0;
        RemoveFromManager();
        return;
    }
    if (m_Enabled == m_IsAdded)
        return;
    if (m_Enabled != 0)
    {
        m_IsAdded = 1;
        AddToManager();
    }
    else
    {
        m_IsAdded = 0;
        RemoveFromManager();
    }
}

void Behaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::Deactivate(Orvane::DeactivateOperation operation)
{
    if (m_IsAdded == 0)
        return;
    m_IsAdded = 0;
    RemoveFromManager();
}

void Behaviour::InitializeClass()
{
    CreateBehaviourManagers();
    gPlayerLoopCoreSteps.behaviourUpdate = &BehaviourUpdateStep;
    gPlayerLoopCoreSteps.fixedBehaviourUpdate = &FixedBehaviourUpdateStep;
    gPlayerLoopCoreSteps.lateBehaviourUpdate = &LateBehaviourUpdateStep;
    gPlayerLoopCoreSteps.updateManagerUpdate = &UpdateManagerUpdateStep;
}

void Behaviour::CleanupClass()
{
    gPlayerLoopCoreSteps.behaviourUpdate = nullptr;
    gPlayerLoopCoreSteps.fixedBehaviourUpdate = nullptr;
    gPlayerLoopCoreSteps.lateBehaviourUpdate = nullptr;
    gPlayerLoopCoreSteps.updateManagerUpdate = nullptr;
    DestroyBehaviourManagers();
}

void RegisterClass_Behaviour()
{
    RegisterInitializeClassCallback(Behaviour::kClassID, &Behaviour::RegisterClass, &Behaviour::InitializeClass,
                                    nullptr, &Behaviour::CleanupClass);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Behaviour)
