#pragma once
// Value conversions between the engine's math types and the kit's, by copy.
#include "Platform/Physics3D/PxFoundation.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

inline physx::PxVec3 ToPx(const Vector3f& v)
{
    return physx::PxVec3(v.x, v.y, v.z);
}
inline physx::PxQuat ToPx(const Quaternionf& q)
{
    return physx::PxQuat(q.x, q.y, q.z, q.w);
}
inline Vector3f FromPx(const physx::PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
inline Quaternionf FromPx(const physx::PxQuat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}
// a * b: b's pose expressed in a's frame, taken to the world.
inline physx::PxTransform MultiplyPoses(const physx::PxTransform& a, const physx::PxTransform& b)
{
    const Quaternionf qa = FromPx(a.q);
    return physx::PxTransform(ToPx(RotateVectorByQuat(qa, FromPx(b.p)) + FromPx(a.p)), ToPx(qa * FromPx(b.q)));
}
