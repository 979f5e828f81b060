#pragma once
// BuoyancyEffector2D: its (trigger) colliders hold a fluid whose surface is a horizontal line.
// After each step every dynamic fixture touching it gets buoyancy for its area under the line,
// at that area's centroid, with an optional flow and drag.
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Utilities/Rand.h"

struct b2Transform;

class BuoyancyEffector2D : public Effector2D
{
    ORVANE_DECLARE_OBJECT(BuoyancyEffector2D, Effector2D, 253, "BuoyancyEffector2D")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    BuoyancyEffector2D(MemLabelIdentifier label, ObjectCreationMode mode) : Effector2D(label, mode) {}

    void Reset() override;
    void CheckConsistency() override;

    void BeginContactCallback(EffectorContact&) override {}
    void PreSolveContactCallback(EffectorContact&) override {}
    void ContactUpdateCallback(float deltaTime) override;
    bool UseContactUpdate() const override { return true; }
    bool DesignedForTrigger() const override { return true; }
    bool DesignedForNonTrigger() const override { return false; }

    float GetSurfaceLevel() const { return m_SurfaceLevel; }
    void SetSurfaceLevel(float level);
    float GetDensity() const { return m_Density; }
    void SetDensity(float density);
    float GetLinearDrag() const { return m_LinearDrag; }
    void SetLinearDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    float GetFlowAngle() const { return m_FlowAngle; }
    void SetFlowAngle(float angle);
    float GetFlowMagnitude() const { return m_FlowMagnitude; }
    void SetFlowMagnitude(float magnitude);
    float GetFlowVariation() const { return m_FlowVariation; }
    void SetFlowVariation(float variation);

    // The world height of the surface line.
    float GetSurfaceHeight() const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    Rand m_Random;
    float m_SurfaceLevel = 0.0f;
    float m_Density = 2.0f;
    float m_LinearDrag = 5.0f;
    float m_AngularDrag = 5.0f;
    float m_FlowAngle = 0.0f;
    float m_FlowMagnitude = 0.0f;
    float m_FlowVariation = 0.0f;
};

// The area of a polygon fixture below the horizontal line y = surface (world), with its world
// centroid; 0 when nothing is under. Whole polygons answer the fixture's stored area and centre.
float CalculatePolygonSubmergedArea(const b2Transform& transform, const b2Fixture& fixture, float storedArea,
                                    const b2Vec2& storedCenter, float surface, b2Vec2& centroid);
// The same for a circle of world centre c and radius r.
float CalculateCircleSubmergedArea(const b2Vec2& center, float radius, float surface, b2Vec2& centroid);

void RegisterClass_BuoyancyEffector2D();
