// Queries of one geometry at a pose and the mass properties of a body's shapes, computed in
// closed form (boxes, spheres and capsules along X).
#include "Platform/Physics3D/KitMirror.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace physx
{
namespace
{
constexpr float kPi = std::numbers::pi_v<float>;

// Distance along the ray to the sphere's surface; the origin inside gives 0. Negative: no hit.
float RaySphere(const btVector3& origin, const btVector3& direction, const btVector3& centre, float radius)
{
    const btVector3 m = origin - centre;
    const float c = m.dot(m) - radius * radius;
    if (c <= 0.0f)
        return 0.0f;
    const float b = m.dot(direction);
    if (b > 0.0f)
        return -1.0f;
    const float discriminant = b * b - c;
    if (discriminant < 0.0f)
        return -1.0f;
    return -b - std::sqrt(discriminant);
}

// Slab test in the box's frame; the normal is that of the face entered.
float RayBox(const btVector3& origin, const btVector3& direction, const btVector3& half, btVector3& normal)
{
    float enter = -1e30f, leave = 1e30f;
    int axis = -1;
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(direction[i]) < 1e-12f)
        {
            if (origin[i] < -half[i] || origin[i] > half[i])
                return -1.0f;
            continue;
        }
        float t0 = (-half[i] - origin[i]) / direction[i];
        float t1 = (half[i] - origin[i]) / direction[i];
        if (t0 > t1)
            std::swap(t0, t1);
        if (t0 > enter)
        {
            enter = t0;
            axis = i;
        }
        leave = std::min(leave, t1);
        if (enter > leave)
            return -1.0f;
    }
    if (leave < 0.0f)
        return -1.0f;
    if (enter <= 0.0f || axis < 0)
        return 0.0f;
    normal = btVector3(0, 0, 0);
    normal[axis] = direction[axis] > 0.0f ? -1.0f : 1.0f;
    return enter;
}

// The capsule's segment runs from -h to +h on X.
float RayCapsule(const btVector3& origin, const btVector3& direction, float radius, float h, btVector3& normal)
{
    const btVector3 a(-h, 0, 0), b(h, 0, 0);
    // Inside: the origin within radius of the segment.
    const float along = std::clamp(origin.x(), -h, h);
    if ((origin - btVector3(along, 0, 0)).length2() <= radius * radius)
        return 0.0f;
    float best = -1.0f;
    // The cylinder's side: the ray projected on the YZ plane against the circle.
    const float dy = direction.y(), dz = direction.z();
    const float qa = dy * dy + dz * dz;
    if (qa > 1e-12f)
    {
        const float qb = origin.y() * dy + origin.z() * dz;
        const float qc = origin.y() * origin.y() + origin.z() * origin.z() - radius * radius;
        const float discriminant = qb * qb - qa * qc;
        if (discriminant >= 0.0f)
        {
            const float t = (-qb - std::sqrt(discriminant)) / qa;
            const float x = origin.x() + direction.x() * t;
            if (t >= 0.0f && x >= -h && x <= h)
                best = t;
        }
    }
    for (const btVector3& cap : {a, b})
    {
        const float t = RaySphere(origin, direction, cap, radius);
        if (t >= 0.0f && (best < 0.0f || t < best))
            best = t;
    }
    if (best < 0.0f)
        return -1.0f;
    const btVector3 point = origin + direction * best;
    normal = point - btVector3(std::clamp(point.x(), -h, h), 0, 0);
    normal.normalize();
    return best;
}

struct ShapeMass
{
    float volume;
    btVector3 inertia; // per unit mass, about the shape's centre in its own axes
};

ShapeMass MassOf(const PxGeometry& g)
{
    switch (g.type)
    {
    case PxGeometryType::eSPHERE:
    {
        const float r2 = g.radius * g.radius;
        return {4.0f / 3.0f * kPi * r2 * g.radius, btVector3(0.4f * r2, 0.4f * r2, 0.4f * r2)};
    }
    case PxGeometryType::eCAPSULE:
    {
        const float r = g.radius, h = g.halfHeight, r2 = r * r;
        const float cylinder = kPi * r2 * 2.0f * h, spheres = 4.0f / 3.0f * kPi * r2 * r;
        const float volume = cylinder + spheres;
        const float axial = cylinder * r2 * 0.5f + spheres * 0.4f * r2;
        const float across = cylinder * (r2 * 0.25f + h * h / 3.0f) + spheres * (0.4f * r2 + h * h + 0.75f * h * r);
        return {volume, btVector3(axial, across, across) / volume};
    }
    case PxGeometryType::eBOX:
    {
        const PxVec3& e = g.halfExtents;
        return {8.0f * e.x * e.y * e.z,
                btVector3(e.y * e.y + e.z * e.z, e.x * e.x + e.z * e.z, e.x * e.x + e.y * e.y) / 3.0f};
    }
    default:
        return {0.0f, btVector3(0, 0, 0)};
    }
}

bool Simulates(const PxShape& shape, bool includeNonSimShapes)
{
    if ((shape.getFlags() & PxShapeFlag::eTRIGGER_SHAPE) != 0)
        return false;
    return includeNonSimShapes || (shape.getFlags() & PxShapeFlag::eSIMULATION_SHAPE) != 0;
}

// Mass spread by volume; either the density or the total mass is given.
void SetMassProperties(PxRigidDynamic& body, float density, float mass, const PxVec3* centre, bool includeNonSim)
{
    std::vector<PxShape*> shapes(body.getNbShapes());
    body.getShapes(shapes.data(), static_cast<PxU32>(shapes.size()));
    float volume = 0.0f;
    btVector3 weighted(0, 0, 0);
    for (const PxShape* shape : shapes)
    {
        if (!Simulates(*shape, includeNonSim))
            continue;
        const float v = MassOf(shape->getGeometry()).volume;
        volume += v;
        weighted += ToBullet(shape->getLocalPose().p) * v;
    }
    if (!(volume > 0.0f))
    {
        if (mass > 0.0f)
            body.setMass(mass);
        body.setCMassLocalPose(PxTransform(centre != nullptr ? *centre : PxVec3()));
        body.setMassSpaceInertiaTensor(PxVec3(1.0f, 1.0f, 1.0f));
        return;
    }
    if (mass > 0.0f)
        density = mass / volume;
    const btVector3 com = centre != nullptr ? ToBullet(*centre) : weighted / volume;
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const PxShape* shape : shapes)
    {
        if (!Simulates(*shape, includeNonSim))
            continue;
        const ShapeMass own = MassOf(shape->getGeometry());
        const float m = own.volume * density;
        const btTransform local = ToBullet(shape->getLocalPose());
        const btMatrix3x3& r = local.getBasis();
        const btVector3 i = own.inertia * m;
        tensor += r.scaled(i) * r.transpose();
        const btVector3 d = local.getOrigin() - com;
        const float d2 = d.length2();
        tensor += btMatrix3x3(m * (d2 - d.x() * d.x()), -m * d.x() * d.y(), -m * d.x() * d.z(), -m * d.y() * d.x(),
                              m * (d2 - d.y() * d.y()), -m * d.y() * d.z(), -m * d.z() * d.x(), -m * d.z() * d.y(),
                              m * (d2 - d.z() * d.z()));
    }
    btMatrix3x3 axes;
    axes.setIdentity();
    tensor.diagonalize(axes, 1e-7f, 24);
    btQuaternion q;
    axes.getRotation(q);
    body.setMass(volume * density);
    body.setCMassLocalPose(PxTransform(FromBullet(com), PxQuat(q.x(), q.y(), q.z(), q.w())));
    body.setMassSpaceInertiaTensor(PxVec3(tensor[0][0], tensor[1][1], tensor[2][2]));
}
} // namespace

PxBounds3 PxGeometryQuery::getWorldBounds(const PxGeometry& geometry, const PxTransform& pose, PxReal inflation)
{
    const btTransform t = ToBullet(pose);
    btVector3 extent;
    switch (geometry.type)
    {
    case PxGeometryType::eSPHERE:
        extent = btVector3(geometry.radius, geometry.radius, geometry.radius);
        break;
    case PxGeometryType::eCAPSULE:
    {
        const btVector3 axis = t.getBasis().getColumn(0) * geometry.halfHeight;
        extent = axis.absolute() + btVector3(geometry.radius, geometry.radius, geometry.radius);
        break;
    }
    default:
        extent = t.getBasis().absolute() * ToBullet(geometry.halfExtents);
        break;
    }
    extent *= inflation;
    return PxBounds3{FromBullet(t.getOrigin() - extent), FromBullet(t.getOrigin() + extent)};
}

PxU32 PxGeometryQuery::raycast(const PxVec3& origin, const PxVec3& direction, const PxGeometry& geometry,
                               const PxTransform& pose, PxReal maxDistance, PxHitFlags hitFlags, PxU32 maxHits,
                               PxRaycastHit* hits, bool)
{
    kit::LogCall("PxGeometryQuery::raycast max %.9g flags %u", maxDistance, static_cast<unsigned>(hitFlags));
    if (maxHits == 0 || hits == nullptr)
        return 0;
    const btTransform t = ToBullet(pose);
    const btVector3 localOrigin = t.invXform(ToBullet(origin));
    const btVector3 localDirection = t.getBasis().transpose() * ToBullet(direction);
    btVector3 normal(0, 0, 0);
    float distance = -1.0f;
    switch (geometry.type)
    {
    case PxGeometryType::eSPHERE:
        distance = RaySphere(localOrigin, localDirection, btVector3(0, 0, 0), geometry.radius);
        if (distance > 0.0f)
            normal = (localOrigin + localDirection * distance).normalized();
        break;
    case PxGeometryType::eCAPSULE:
        distance = RayCapsule(localOrigin, localDirection, geometry.radius, geometry.halfHeight, normal);
        break;
    case PxGeometryType::eBOX:
        distance = RayBox(localOrigin, localDirection, ToBullet(geometry.halfExtents), normal);
        break;
    default:
        return 0;
    }
    if (distance < 0.0f || distance > maxDistance)
        return 0;
    PxRaycastHit& hit = hits[0];
    hit = PxRaycastHit();
    hit.distance = distance;
    hit.position = FromBullet(ToBullet(origin) + ToBullet(direction) * distance);
    // From inside the hit has no surface: the normal points against the ray.
    hit.normal = distance > 0.0f ? FromBullet(t.getBasis() * normal) : FromBullet(-ToBullet(direction));
    hit.flags = hitFlags & (PxHitFlag::ePOSITION | PxHitFlag::eIMPACT | PxHitFlag::eDISTANCE);
    return 1;
}

void PxRigidBodyExt::updateMassAndInertia(PxRigidDynamic& body, PxReal density, const PxVec3* massLocalPose,
                                          bool includeNonSimShapes)
{
    SetMassProperties(body, density, 0.0f, massLocalPose, includeNonSimShapes);
}

void PxRigidBodyExt::setMassAndUpdateInertia(PxRigidDynamic& body, PxReal mass, const PxVec3* massLocalPose,
                                             bool includeNonSimShapes)
{
    SetMassProperties(body, 1.0f, mass, massLocalPose, includeNonSimShapes);
}

void PxRigidBodyExtUpdateMassAndInertia(PxRigidDynamic& body, PxReal density)
{
    PxRigidBodyExt::updateMassAndInertia(body, density);
}
} // namespace physx
