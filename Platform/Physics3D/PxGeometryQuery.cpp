// Queries of one geometry at a pose and the mass properties of a body's shapes, computed in
// closed form (boxes, spheres and capsules along X).
#include "Platform/Physics3D/KitCore.h"
#include "Platform/Physics3D/KitMirror.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <numbers>
#include <span>
#include <vector>

namespace physx
{
namespace
{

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

// A mesh's or field's box in its frame, scaled; false when the geometry has no usable shape.
bool ScaledLocalBounds(const PxGeometry& geometry, btVector3& a, btVector3& b)
{
    if (geometry.type == PxGeometryType::eHEIGHTFIELD)
    {
        if (geometry.heightField == nullptr || !HeightFieldScaleUsable(geometry.meshScale))
            return false;
        const PxBounds3 local = HeightFieldLocalBounds(geometry);
        a = ToBullet(local.minimum);
        b = ToBullet(local.maximum);
        return true;
    }
    if (!ScaleUsable(geometry.meshScale))
        return false;
    PxBounds3 local;
    if (geometry.type == PxGeometryType::eTRIANGLEMESH && geometry.triangleMesh != nullptr)
        local = geometry.triangleMesh->getLocalBounds();
    else if (geometry.type == PxGeometryType::eCONVEXMESH && geometry.convexMesh != nullptr)
        local = geometry.convexMesh->getLocalBounds();
    else
        return false;
    const btVector3 scale = ToBullet(geometry.meshScale);
    a = ToBullet(local.minimum) * scale;
    b = ToBullet(local.maximum) * scale;
    return true;
}

// Volumes and inertia grow with the cube and the square of the size: a finite but huge radius or
// extent overflows a float, and inf * 0 then turns the mass into NaN. The sums are therefore kept
// in doubles and only the results, clamped into the float range, reach the body.
struct ShapeMass
{
    double volume;
    double inertia[3]; // per unit mass, about the shape's centre in its own axes
};

// A size as the mass properties take it: NaN and infinity become the largest float.
double MassSize(float size)
{
    const double magnitude = std::fabs(static_cast<double>(size));
    constexpr double largest = std::numeric_limits<float>::max();
    return magnitude < largest ? magnitude : largest; // NaN fails the test too
}

ShapeMass MassOf(const PxGeometry& g)
{
    constexpr double pi = std::numbers::pi;
    switch (g.type)
    {
    case PxGeometryType::eSPHERE:
    {
        const double r = MassSize(g.radius), r2 = r * r;
        return {4.0 / 3.0 * pi * r2 * r, {0.4 * r2, 0.4 * r2, 0.4 * r2}};
    }
    case PxGeometryType::eCAPSULE:
    {
        const double r = MassSize(g.radius), h = MassSize(g.halfHeight), r2 = r * r;
        const double cylinder = pi * r2 * 2.0 * h, spheres = 4.0 / 3.0 * pi * r2 * r;
        const double volume = cylinder + spheres;
        const double axial = cylinder * r2 * 0.5 + spheres * 0.4 * r2;
        const double across = cylinder * (r2 * 0.25 + h * h / 3.0) + spheres * (0.4 * r2 + h * h + 0.75 * h * r);
        return {volume, {axial / volume, across / volume, across / volume}};
    }
    case PxGeometryType::eBOX:
    {
        const double x = MassSize(g.halfExtents.x), y = MassSize(g.halfExtents.y), z = MassSize(g.halfExtents.z);
        return {8.0 * x * y * z, {(y * y + z * z) / 3.0, (x * x + z * z) / 3.0, (x * x + y * y) / 3.0}};
    }
    case PxGeometryType::eCONVEXMESH:
    {
        // The hull's volume scaled; its inertia that of its scaled bounding box (a hull's own
        // tensor is not needed by anything that uses one yet).
        btVector3 a, b;
        if (g.convexMesh == nullptr || !ScaledLocalBounds(g, a, b))
            return {0.0, {0.0, 0.0, 0.0}};
        const double volume = static_cast<double>(g.convexMesh->getVolume()) *
                              std::fabs(static_cast<double>(g.meshScale.x) * g.meshScale.y * g.meshScale.z);
        const double x = MassSize(0.5f * (b.x() - a.x())), y = MassSize(0.5f * (b.y() - a.y())),
                     z = MassSize(0.5f * (b.z() - a.z()));
        return {volume, {(y * y + z * z) / 3.0, (x * x + z * z) / 3.0, (x * x + y * y) / 3.0}};
    }
    default:
        return {0.0, {0.0, 0.0, 0.0}};
    }
}

bool Simulates(const PxShape& shape, bool includeNonSimShapes)
{
    if ((shape.getFlags() & PxShapeFlag::eTRIGGER_SHAPE) != 0)
        return false;
    return includeNonSimShapes || (shape.getFlags() & PxShapeFlag::eSIMULATION_SHAPE) != 0;
}

// A double result as a float the body can take: within ±FLT_MAX, a warning when it had to be cut.
float ToBodyFloat(double value, bool& clamped)
{
    constexpr double limit = std::numeric_limits<float>::max();
    if (!std::isfinite(value) || value > limit || value < -limit)
    {
        clamped = true;
        return std::isnan(value)
                   ? 0.0f
                   : (value > 0.0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max());
    }
    return static_cast<float>(value);
}

constexpr const char* kClampedMass = "The body's shapes are too large for their mass properties; the inertia is clamped.";

uint32_t BitsOf(float value)
{
    return std::bit_cast<uint32_t>(value);
}

// The mirror's last result when it was worked out by the same arguments.
const ActorMirror::MassResult* KeptMassResult(const ActorMirror* mirror, float density, float mass,
                                              const PxVec3* centre, bool includeNonSim)
{
    if (mirror == nullptr)
        return nullptr;
    const ActorMirror::MassResult& kept = mirror->massResult;
    if (!kept.valid || kept.densityBits != BitsOf(density) || kept.massBits != BitsOf(mass) ||
        kept.hasCentre != (centre != nullptr) || kept.includeNonSim != includeNonSim)
        return nullptr;
    if (centre != nullptr && (kept.centreBits[0] != BitsOf(centre->x) || kept.centreBits[1] != BitsOf(centre->y) ||
                              kept.centreBits[2] != BitsOf(centre->z)))
        return nullptr;
    return &kept;
}

// Mass spread by volume; either the density or the total mass is given.
void SetMassProperties(PxRigidDynamic& body, float density, float mass, const PxVec3* centre, bool includeNonSim)
{
    ActorMirror* mirror = SceneMirror::MirrorOf(body);
    if (const ActorMirror::MassResult* kept = KeptMassResult(mirror, density, mass, centre, includeNonSim))
    {
        if (kept->clamped)
            kit::ReportError(PxErrorCode::eINVALID_PARAMETER, kClampedMass, __FILE__, __LINE__);
        body.setMassDistribution(kept->mass, kept->pose, kept->principal);
        return;
    }
    // Each simulated shape's own mass properties, worked out once; most bodies have a few shapes,
    // held without an allocation.
    struct Part
    {
        const PxShape* shape;
        ShapeMass own;
    };
    constexpr PxU32 kInPlace = 16;
    std::array<Part, kInPlace> inPlace; // only the first `used` are written and read
    std::vector<Part> onHeap;
    const PxU32 count = body.getNbShapes();
    Part* parts = inPlace.data();
    if (count > kInPlace)
    {
        onHeap.resize(count);
        parts = onHeap.data();
    }
    PxU32 used = 0;
    for (PxU32 i = 0; i < count; ++i)
    {
        PxShape* shape = nullptr;
        body.getShapes(&shape, 1, i);
        if (shape != nullptr && Simulates(*shape, includeNonSim))
            parts[used++] = {shape, MassOf(shape->getGeometry())};
    }
    const std::span<const Part> simulated(parts, used);
    double volume = 0.0;
    double weighted[3] = {0.0, 0.0, 0.0};
    for (const Part& part : simulated)
    {
        const double v = part.own.volume;
        const PxVec3 p = part.shape->getLocalPose().p;
        volume += v;
        weighted[0] += p.x * v;
        weighted[1] += p.y * v;
        weighted[2] += p.z * v;
    }
    // A float size cubed stays well inside a double, so the volume is finite here.
    if (!(volume > 0.0))
    {
        if (mass > 0.0f)
            body.setMass(mass);
        body.setCMassLocalPose(PxTransform(centre != nullptr ? *centre : PxVec3()));
        body.setMassSpaceInertiaTensor(PxVec3(1.0f, 1.0f, 1.0f));
        return;
    }
    const double rho = mass > 0.0f ? mass / volume : static_cast<double>(density);
    double com[3];
    for (int k = 0; k < 3; ++k)
        com[k] = centre != nullptr ? static_cast<double>((&centre->x)[k]) : weighted[k] / volume;
    double tensor[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    for (const Part& part : simulated)
    {
        const ShapeMass& own = part.own;
        const double m = own.volume * rho;
        const PxTransform pose = part.shape->getLocalPose();
        // R · diag(m·I) · Rᵀ, then the parallel-axis term about the common centre. A shape along
        // the body's axes (most are) adds its diagonal alone: the sum below then adds exact
        // zeros to it, so the bits are the same.
        const bool alongAxes = pose.q.x == 0.0f && pose.q.y == 0.0f && pose.q.z == 0.0f && pose.q.w == 1.0f;
        if (alongAxes && std::isfinite(m))
        {
            for (int a = 0; a < 3; ++a)
                tensor[a][a] += own.inertia[a] * m;
        }
        else
        {
            const btMatrix3x3 basis(ToBullet(pose).getBasis());
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b)
                {
                    double sum = 0.0;
                    for (int k = 0; k < 3; ++k)
                        sum +=
                            static_cast<double>(basis[a][k]) * own.inertia[k] * m * static_cast<double>(basis[b][k]);
                    tensor[a][b] += sum;
                }
        }
        const double d[3] = {pose.p.x - com[0], pose.p.y - com[1], pose.p.z - com[2]};
        const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                tensor[a][b] += m * ((a == b ? d2 : 0.0) - d[a] * d[b]);
    }
    // The principal axes come from the float matrix scaled into range: the directions do not
    // depend on the scale, and a scaled matrix cannot overflow while it is diagonalised.
    double largest = 0.0;
    for (const auto& row : tensor)
        for (const double value : row)
            largest = std::max(largest, std::fabs(value));
    const double scale = largest > 0.0 && std::isfinite(largest) ? largest : 1.0;
    btMatrix3x3 scaled(static_cast<float>(tensor[0][0] / scale), static_cast<float>(tensor[0][1] / scale),
                       static_cast<float>(tensor[0][2] / scale), static_cast<float>(tensor[1][0] / scale),
                       static_cast<float>(tensor[1][1] / scale), static_cast<float>(tensor[1][2] / scale),
                       static_cast<float>(tensor[2][0] / scale), static_cast<float>(tensor[2][1] / scale),
                       static_cast<float>(tensor[2][2] / scale));
    btMatrix3x3 axes;
    axes.setIdentity();
    scaled.diagonalize(axes, 1e-7f, 24);
    btQuaternion q;
    axes.getRotation(q);
    bool clamped = false;
    const float bodyMass = ToBodyFloat(volume * rho, clamped);
    const PxVec3 bodyCentre(ToBodyFloat(com[0], clamped), ToBodyFloat(com[1], clamped), ToBodyFloat(com[2], clamped));
    const PxVec3 principal(ToBodyFloat(static_cast<double>(scaled[0][0]) * scale, clamped),
                           ToBodyFloat(static_cast<double>(scaled[1][1]) * scale, clamped),
                           ToBodyFloat(static_cast<double>(scaled[2][2]) * scale, clamped));
    if (clamped)
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER, kClampedMass, __FILE__, __LINE__);
    const PxTransform pose(bodyCentre, PxQuat(q.x(), q.y(), q.z(), q.w()));
    ActorMirror::MassResult result;
    result.valid = true;
    result.densityBits = BitsOf(density);
    result.massBits = BitsOf(mass);
    result.hasCentre = centre != nullptr;
    if (centre != nullptr)
        for (int k = 0; k < 3; ++k)
            result.centreBits[k] = BitsOf((&centre->x)[k]);
    result.includeNonSim = includeNonSim;
    result.mass = bodyMass;
    result.pose = pose;
    result.principal = principal;
    result.clamped = clamped;
    body.setMassDistribution(bodyMass, pose, principal);
    // Kept by the mirror the body has now: a new centre of mass builds a new one, over the same
    // shapes, so the result holds for it as well.
    if (ActorMirror* now = SceneMirror::MirrorOf(body))
        now->massResult = result;
}
} // namespace

PxBounds3 PxGeometryQuery::getWorldBounds(const PxGeometry& geometry, const PxTransform& pose, PxReal inflation)
{
    const btTransform t = ToBullet(pose);
    btVector3 extent;
    btVector3 centre = t.getOrigin();
    switch (geometry.type)
    {
    case PxGeometryType::eTRIANGLEMESH:
    case PxGeometryType::eCONVEXMESH:
    case PxGeometryType::eHEIGHTFIELD:
    {
        btVector3 a, b;
        if (!ScaledLocalBounds(geometry, a, b))
        {
            extent = btVector3(0, 0, 0);
            break;
        }
        // The scaled local box (a mirrored axis swaps its ends) carried into the world.
        centre = t(0.5f * (a + b));
        extent = t.getBasis().absolute() * (0.5f * (b - a).absolute());
        break;
    }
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
    // Sizes and positions near the float limit would add up to infinity: the corners are summed
    // in doubles and kept within the float range, so a bound is always finite.
    const auto corner = [&](double sign)
    {
        constexpr double limit = std::numeric_limits<float>::max();
        const auto component = [&](int k)
        {
            const double value = static_cast<double>(centre[k]) + sign * static_cast<double>(extent[k]);
            return static_cast<float>(std::isnan(value) ? 0.0 : std::clamp(value, -limit, limit));
        };
        return PxVec3(component(0), component(1), component(2));
    };
    return PxBounds3{corner(-1.0), corner(1.0)};
}

PxU32 PxGeometryQuery::raycast(const PxVec3& origin, const PxVec3& direction, const PxGeometry& geometry,
                               const PxTransform& pose, PxReal maxDistance, PxHitFlags hitFlags, PxU32 maxHits,
                               PxRaycastHit* hits, bool)
{
    if (kit::CallLogActive())
        kit::LogCall("PxGeometryQuery::raycast max %.9g flags %u", maxDistance, static_cast<unsigned>(hitFlags));
    if (maxHits == 0 || hits == nullptr)
        return 0;
    const btTransform t = ToBullet(pose);
    const btVector3 localOrigin = t.invXform(ToBullet(origin));
    const btVector3 localDirection = t.getBasis().transpose() * ToBullet(direction);
    btVector3 normal(0, 0, 0);
    float distance = -1.0f;
    PxU32 faceIndex = 0xFFFFFFFFu;
    float u = 0.0f, v = 0.0f;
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
    case PxGeometryType::eTRIANGLEMESH:
        distance = RayTriangleMesh(geometry, localOrigin, localDirection, maxDistance, normal, faceIndex, u, v);
        break;
    case PxGeometryType::eCONVEXMESH:
        distance = RayConvexMesh(geometry, localOrigin, localDirection, maxDistance, normal, faceIndex);
        break;
    case PxGeometryType::eHEIGHTFIELD:
        distance = RayHeightField(geometry, localOrigin, localDirection, maxDistance, normal, faceIndex);
        break;
    default:
        return 0;
    }
    if (distance < 0.0f || distance > maxDistance)
        return 0;
    // Made in place: an assignment from a fresh hit goes through a copy that waits on its stores.
    PxRaycastHit& hit = *new (&hits[0]) PxRaycastHit();
    hit.distance = distance;
    hit.faceIndex = faceIndex;
    hit.u = u;
    hit.v = v;
    hit.position = FromBullet(ToBullet(origin) + ToBullet(direction) * distance);
    // From inside the hit has no surface: the normal points against the ray.
    hit.normal = distance > 0.0f ? FromBullet(t.getBasis() * normal) : FromBullet(-ToBullet(direction));
    hit.flags = hitFlags & (PxHitFlag::ePOSITION | PxHitFlag::eIMPACT | PxHitFlag::eDISTANCE | PxHitFlag::eUV);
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
