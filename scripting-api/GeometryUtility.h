#pragma once
// GeometryUtility: frustum planes of a matrix and the box-against-planes test.
#include "scripting-api/Bounds.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/Plane.h"

#include <array>
#include <span>

namespace OrvaneEngine
{
struct GeometryUtility
{
    // Left, right, bottom, top, near, far, each normal pointing inwards.
    static std::array<Plane, 6> CalculateFrustumPlanes(const Matrix4x4& worldToProjectionMatrix);
    // False when one of the planes (six: all, else up to 31 lowest) has the box wholly on its
    // negative side; true for no planes.
    static bool TestPlanesAABB(std::span<const Plane> planes, const Bounds& bounds);

    static void INTERNAL_CALL_Internal_ExtractPlanes(Plane* planes, const Matrix4x4& worldToProjectionMatrix);
    static bool INTERNAL_CALL_TestPlanesAABB(const Plane* planes, int count, const Bounds& bounds);
    static void Register();
};
} // namespace OrvaneEngine
