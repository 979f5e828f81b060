/*
 * Converts script matrices, planes and bounds to the engine's types, runs the engine's plane
 * extraction and box test on them, and hands back the result. The public calls go through the
 * INTERNAL_CALL functions, which Register also binds by name, so both routes share one conversion.
 */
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
    ::Plane native[6];
    // The engine writes its own plane type, so six land in a local array first; the caller's
    // pointer must have room for six.
    ExtractProjectionPlanes(ToNative(worldToProjectionMatrix), native);
    CopyToScript(native, 6, planes);
}

bool GeometryUtility::INTERNAL_CALL_TestPlanesAABB(const Plane* planes, int count, const Bounds& bounds)
{
    // A count of -1 gives an empty array here, not a huge size_t.
    const std::vector<::Plane> native = ToNativeArray(planes, count > 0 ? static_cast<size_t>(count) : 0);
    return ::TestPlanesAABB(count > 0 ? native.data() : nullptr, count, ToNative(bounds));
}

void GeometryUtility::Register()
{
    InternalCallBinder<void>("OrvaneEngine.GeometryUtility")
        .Static<&INTERNAL_CALL_Internal_ExtractPlanes>("INTERNAL_CALL_Internal_ExtractPlanes")
        .Static<&INTERNAL_CALL_TestPlanesAABB>("INTERNAL_CALL_TestPlanesAABB");
}
} // namespace OrvaneEngine
