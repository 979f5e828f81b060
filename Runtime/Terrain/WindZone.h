#pragma once
// WindZone: a component that blows wind into the scene. A directional zone blows everywhere along
// its game object's forward axis; a spherical zone blows outward from its position within a
// radius. Enabled zones on active game objects are listed by the wind manager.
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LinkedList.h"

class AABB;

class WindZone : public Behaviour
{
    ORVANE_DECLARE_OBJECT(WindZone, Behaviour, 182, "WindZone")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    enum WindZoneMode
    {
        Directional = 0,
        Spherical = 1,
    };

    WindZone(MemLabelIdentifier label, ObjectCreationMode mode);
    ~WindZone() override;

    // A unit direction in x, y, z and the main strength in w; false when the zone does not reach
    // the box (a spherical zone's reach does not scale the vector).
    bool ComputeWindVector(const AABB& bounds, Vector4f& out) const;
    // Direction times strength in x, y, z and turbulence in w, pulsing with time and with the
    // box's horizontal position; scaled by the reach of a spherical zone.
    Vector4f ComputeWindForce(const AABB& bounds, float time) const;

    void AddToManager() override;
    void RemoveFromManager() override;

    int GetMode() const { return m_Mode; }
    void SetMode(int mode) { m_Mode = mode; }
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }
    float GetWindMain() const { return m_WindMain; }
    void SetWindMain(float value) { m_WindMain = value; }
    float GetWindTurbulence() const { return m_WindTurbulence; }
    void SetWindTurbulence(float value) { m_WindTurbulence = value; }
    float GetWindPulseMagnitude() const { return m_WindPulseMagnitude; }
    void SetWindPulseMagnitude(float value) { m_WindPulseMagnitude = value; }
    float GetWindPulseFrequency() const { return m_WindPulseFrequency; }
    void SetWindPulseFrequency(float value) { m_WindPulseFrequency = value; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // The reach factor 1 - s / R^2 of a spherical zone (s the squared distance to the box).
    float ReachFactor(const AABB& bounds, const Vector3f& position) const;
    // position: the zone's, for a spherical zone.
    Vector3f Direction(const AABB& bounds, const Vector3f& position) const;

    int m_Mode = Directional;
    float m_Radius = 20.0f;
    float m_WindMain = 1.0f;
    float m_WindTurbulence = 1.0f;
    float m_WindPulseMagnitude = 0.5f;
    float m_WindPulseFrequency = 0.01f;
    ListNode<WindZone> m_Node;
};

void RegisterClass_WindZone();
