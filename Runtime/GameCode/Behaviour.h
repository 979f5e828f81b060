#pragma once
// Behaviour: a component that can be switched on and off and that takes part in the
// per-frame update. It is registered in its update list(s) while it is enabled and its game
// object is active; which lists and which ordering key is the subclass's choice, made in its
// AddToManager and undone in its RemoveFromManager.
#include "Runtime/BaseClasses/GameObject.h"

#include <cstdint>

class Behaviour : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(Behaviour, Orvane::Component, kClassBehaviour, "Behaviour")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    Behaviour(MemLabelIdentifier label, ObjectCreationMode mode);

    // What the update lists call; empty here.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void SetEnabled(bool enabled);
    // Called exactly once per change of the added state, after the flag is written.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_IsAdded != 0; }
    // The registration rule: added exactly while enabled and active.
    void UpdateEnabledState(bool active);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Orvane::DeactivateOperation operation) override;

    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    bool IsGameObjectActive() const;

private:
    uint8_t m_Enabled;
    uint8_t m_IsAdded;
};

void RegisterClass_Behaviour();
