#pragma once
// ClothRef: a script's handle of a cloth (the script class "Cloth"), the simulated sheet over its
// object's skinned mesh, with its settings, its collider lists and a constraint per vertex. The
// settings are internal calls named after their accessors (vectors through
// "INTERNAL_get_"/"INTERNAL_set_"); a null or destroyed cloth raises the null-reference exception
// before any native code runs, except that a null collider list raises first, with its own
// message. Values the cloth cannot take are refused by the cloth itself, with its error.
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Physics/Colliders.h"
#include "scripting-api/Vector3.h"

#include <vector>

namespace Orvane
{
class Cloth;
}

namespace OrvaneEngine
{
// How far a vertex may move from its skinned place, and how far behind its skinned surface.
struct ClothSkinningCoefficient
{
    float maxDistance = 0.0f;
    float collisionSphereDistance = 0.0f;
};

// Two sphere colliders the cloth treats as one tapered shape; either may be null.
struct ClothSphereColliderPair
{
    ClothSphereColliderPair() = default;
    explicit ClothSphereColliderPair(const SphereColliderRef& a) : m_First(a) {}
    ClothSphereColliderPair(const SphereColliderRef& a, const SphereColliderRef& b) : m_First(a), m_Second(b) {}

    const SphereColliderRef& get_first() const { return m_First; }
    void set_first(const SphereColliderRef& value) { m_First = value; }
    const SphereColliderRef& get_second() const { return m_Second; }
    void set_second(const SphereColliderRef& value) { m_Second = value; }

    SphereColliderRef m_First;
    SphereColliderRef m_Second;
};

class ClothRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    // Null for null.
    static ClothRef From(Orvane::Cloth* native);

    float get_sleepThreshold() const;
    void set_sleepThreshold(float value) const;
    float get_bendingStiffness() const;
    void set_bendingStiffness(float value) const;
    float get_stretchingStiffness() const;
    void set_stretchingStiffness(float value) const;
    float get_damping() const;
    void set_damping(float value) const;
    float get_friction() const;
    void set_friction(float value) const;
    float get_collisionMassScale() const;
    void set_collisionMassScale(float value) const;
    float get_worldVelocityScale() const;
    void set_worldVelocityScale(float value) const;
    float get_worldAccelerationScale() const;
    void set_worldAccelerationScale(float value) const;
    Vector3 get_externalAcceleration() const;
    void set_externalAcceleration(const Vector3& value) const;
    Vector3 get_randomAcceleration() const;
    void set_randomAcceleration(const Vector3& value) const;
    bool get_useGravity() const;
    void set_useGravity(bool value) const;
    // The cloth never collides with itself: it reads false, and setting does nothing.
    bool get_selfCollision() const;
    void set_selfCollision(bool value) const;
    bool get_enabled() const;
    void set_enabled(bool value) const;
    // Flags typed as floats: 1 when set, else 0; any value but 0 sets them.
    float get_useContinuousCollision() const;
    void set_useContinuousCollision(float value) const;
    float get_useVirtualParticles() const;
    void set_useVirtualParticles(float value) const;
    // Typed as a flag: true when the low byte of the frequency is not 0; true sets 1 and false 0
    // (which the cloth refuses, using 1).
    bool get_solverFrequency() const;
    void set_solverFrequency(bool value) const;

    // Copies of the simulated positions and normals (empty when there are none).
    std::vector<Vector3> get_vertices() const;
    std::vector<Vector3> get_normals() const;
    std::vector<ClothSkinningCoefficient> get_coefficients() const;
    // A list of another length than the cloth's vertex count is logged and changes nothing.
    void set_coefficients(const std::vector<ClothSkinningCoefficient>& value) const;
    std::vector<ClothSphereColliderPair> get_sphereColliders() const;
    // Null raises "sphereColliders array is null" before the cloth is resolved; the colliders are
    // stored by instance ID (0 for null).
    void set_sphereColliders(const std::vector<ClothSphereColliderPair>* value) const;
    std::vector<CapsuleColliderRef> get_capsuleColliders() const;
    void set_capsuleColliders(const std::vector<CapsuleColliderRef>* value) const;

    void ClearTransformMotion() const;
    void SetEnabledFading(bool enabled, float interpolationTime = 0.5f) const;

    static void Register();
};
} // namespace OrvaneEngine
