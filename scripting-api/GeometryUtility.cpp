#include "scripting-api/GeometryUtility.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Geometry/Intersection.h"
#include "scripting-api/NativeLayout.h"

namespace OrvaneEngine
{
std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Matrix4x4& worldToProjectionMatrix)
{
    std::array<Plane, 6> planes;
    INTERNAL_CALL_Internal_ExtractPlanes(planes.data(), worldToProjectionMatrix);
    return planes;
}

bool GeometryUtility::TestPlanesAABB(std::span<const Plane> planes, const Bounds& bounds)
{
    return INTERNAL_CALL_TestPlanesAABB(planes.data(), static_cast<int>(planes.size()), bounds);
}

void GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes(Plane* planes, const Matrix4x4& worldToProjectionMatrix)
{
    ExtractProjectionPlanes(AsNative(worldToProjectionMatrix), &AsNative(planes[0]));
}

bool GeometryUtility::INTERNAL_CALL_TestPlanesAABB(const Plane* planes, int count, const Bounds& bounds)
{
    return ::TestPlanesAABB(count > 0 ? &AsNative(planes[0]) : nullptr, count, AsNative(bounds));
}

void GeometryUtility::Register()
{
    InternalCallBinder<void>("OrvaneEngine.GeometryUtility")
        .Static<&INTERNAL_CALL_Internal_ExtractPlanes>("INTERNAL_CALL_Internal_ExtractPlanes")
        .Static<&INTERNAL_CALL_TestPlanesAABB>("INTERNAL_CALL_TestPlanesAABB");
}
} // namespace OrvaneEngine
