#pragma once
// NavMeshObstacle: the script face of the navigation obstacle. Sizes, centres, velocities and carving thresholds that
// are not finite are refused with a log line; the shape crosses as an integer, 1 being the box and any other value the
// capsule.
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Vector3.h"

class NavMeshObstacle;

namespace OrvaneEngine
{
enum class NavMeshObstacleShape : int
{
    Capsule = 0,
    Box = 1,
};

class NavMeshObstacleRef : public BehaviourRef
{
public:
    using BehaviourRef::BehaviourRef;
    ::NavMeshObstacle& Native() const;

    float get_height() const;
    void set_height(float value) const;
    float get_radius() const;
    void set_radius(float value) const;
    float get_carvingMoveThreshold() const;
    void set_carvingMoveThreshold(float value) const;
    float get_carvingTimeToStationary() const;
    void set_carvingTimeToStationary(float value) const;
    bool get_carving() const;
    void set_carving(bool value) const;
    bool get_carveOnlyStationary() const;
    void set_carveOnlyStationary(bool value) const;
    NavMeshObstacleShape get_shape() const;
    void set_shape(NavMeshObstacleShape value) const;
    Vector3 get_velocity() const;
    void set_velocity(const Vector3& value) const;
    Vector3 get_center() const;
    void set_center(const Vector3& value) const;
    Vector3 get_size() const;
    void set_size(const Vector3& value) const;
    // Sizes the obstacle to its game object's mesh.
    void FitExtents() const;

    static void Register();
};
} // namespace OrvaneEngine
