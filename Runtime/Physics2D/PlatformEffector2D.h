#pragma once
// PlatformEffector2D: turns its (non-trigger) colliders into one-way platforms. When a contact
// begins it decides once whether the contact stays enabled, stays disabled while it touches
// (the body passes through), or keeps touching with friction and bounce taken off the sides.
#include "Runtime/Physics2D/Effector2D.h"

class PlatformEffector2D : public Effector2D
{
    ORVANE_DECLARE_OBJECT(PlatformEffector2D, Effector2D, 251, "PlatformEffector2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    PlatformEffector2D(MemLabelIdentifier label, ObjectCreationMode mode) : Effector2D(label, mode) {}
    static void InitializeClass();

    void Reset() override;
    void CheckConsistency() override;

    void BeginContactCallback(EffectorContact& contact) override { CalculateContactState(contact); }
    void PreSolveContactCallback(EffectorContact&) override {}
    void ContactUpdateCallback(float) override {}
    bool UseContactUpdate() const override { return false; }
    bool DesignedForTrigger() const override { return false; }
    bool DesignedForNonTrigger() const override { return true; }
    void RecalculateContacts() override;

    bool GetUseOneWay() const { return m_UseOneWay; }
    void SetUseOneWay(bool use);
    bool GetUseOneWayGrouping() const { return m_UseOneWayGrouping; }
    void SetUseOneWayGrouping(bool use);
    bool GetUseSideFriction() const { return m_UseSideFriction; }
    void SetUseSideFriction(bool use);
    bool GetUseSideBounce() const { return m_UseSideBounce; }
    void SetUseSideBounce(bool use);
    float GetSurfaceArc() const { return m_SurfaceArc; }
    void SetSurfaceArc(float arc);
    float GetSideArc() const { return m_SideArc; }
    void SetSideArc(float arc);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void CalculateContactState(EffectorContact& record);
    void GroupOneWayContact(EffectorContact& record);

    bool m_UseOneWay = true;
    bool m_UseOneWayGrouping = false;
    bool m_UseSideFriction = false;
    bool m_UseSideBounce = false;
    float m_SurfaceArc = 180.0f;
    float m_SideArc = 1.0f;
};

void RegisterClass_PlatformEffector2D();
