#pragma once
// OcclusionPortal: a gate in the baked occlusion data that scripts open and close. The scene
// settings' portal table names one per gate; the occlusion module gives it its gate index when
// it sets the portals up (-1 until then).
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Vector3.h"

class OcclusionPortal : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(OcclusionPortal, Orvane::Component, 41, "OcclusionPortal")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    OcclusionPortal(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // A deactivated portal never blocks: its gate is opened.
    void Deactivate(Orvane::DeactivateOperation operation) override;

    bool GetIsOpen() const { return m_Open; }
    // Stores the flag; once the portal has a gate, the renderer scene takes its new state.
    void SetIsOpen(bool open);
    // Open unless the portal sits on an active game object and is closed: a portal without an
    // object or on an inactive one never blocks.
    bool CalculatePortalEnabled() const;

    int GetPortalIndex() const { return m_PortalIndex; }
    void SetPortalIndex(int index) { m_PortalIndex = index; }
    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetSize() const { return m_Size; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void PushEnabledState();

    Vector3f m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    int m_PortalIndex = -1;
    bool m_Open = true;
};

void RegisterClass_OcclusionPortal();
