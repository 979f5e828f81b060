#pragma once
// NavMeshObstacle and OffMeshLink: the script faces of the navigation obstacle and the off-mesh
// link. Obstacle sizes, centres, velocities and carving thresholds that are not finite are
// refused with a log line; the shape crosses as an integer, 1 being the box and any other value
// the capsule.
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector3.h"

class NavMeshObstacle;
class OffMeshLink;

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
};

class OffMeshLinkRef : public BehaviourRef
{
public:
    using BehaviourRef::BehaviourRef;
    ::OffMeshLink& Native() const;

    bool get_activated() const;
    void set_activated(bool value) const;
    bool get_biDirectional() const;
    void set_biDirectional(bool value) const;
    bool get_autoUpdatePositions() const;
    void set_autoUpdatePositions(bool value) const;
    bool get_occupied() const;
    float get_costOverride() const;
    void set_costOverride(float value) const;
    // An area index past the table is the link's to refuse.
    int get_area() const;
    void set_area(int value) const;
    // The retired name of area.
    int get_navMeshLayer() const { return get_area(); }
    void set_navMeshLayer(int value) const { set_area(value); }
    TransformRef get_startTransform() const;
    void set_startTransform(const TransformRef& value) const;
    TransformRef get_endTransform() const;
    void set_endTransform(const TransformRef& value) const;
    void UpdatePositions() const;

    static void Register();
};
} // namespace OrvaneEngine
