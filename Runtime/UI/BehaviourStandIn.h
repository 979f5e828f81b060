#pragma once
// Stand-in for the engine's switchable component until the behaviour base lands: an enabled
// flag, and AddToManager / RemoveFromManager called exactly while the component is enabled on
// an active game object. Same interface, so the classes built on it move over by changing
// their base.
#include "Runtime/BaseClasses/GameObject.h"

#include <cstdint>

namespace UI
{
class BehaviourStandIn : public Orvane::Component
{
public:
    BehaviourStandIn(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}

    virtual void SetEnabled(bool enabled)
    {
        if (GetEnabled() == enabled)
            return;
        m_Enabled = enabled ? 1 : 0;
        UpdateEnabledState(IsGameObjectActive());
    }
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_IsAdded != 0; }
    void UpdateEnabledState(bool active)
    {
        const uint8_t wanted = active && m_Enabled != 0 ? 1 : 0;
        if (wanted == m_IsAdded)
            return;
        m_IsAdded = wanted;
        if (wanted != 0)
            AddToManager();
        else
            RemoveFromManager();
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Orvane::Component::AwakeFromLoad(mode);
        UpdateEnabledState(IsGameObjectActive());
    }
    void Deactivate(Orvane::DeactivateOperation) override
    {
        if (m_IsAdded == 0)
            return;
        m_IsAdded = 0;
        RemoveFromManager();
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Orvane::Component::Transfer(transfer);
        transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
        transfer.Align();
    }

protected:
    bool IsGameObjectActive() const
    {
        Orvane::GameObject* go = GetGameObjectPtr();
        return go != nullptr && go->IsActive();
    }

private:
    uint8_t m_Enabled = 1;
    uint8_t m_IsAdded = 0;
};
} // namespace UI
