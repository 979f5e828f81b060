// Polygon collider outlines come from scripts (paths set point by point) as well as from loaded
// scenes: any outline points (NaN, infinities, huge or tiny values, long straight runs,
// crossings) are split into convex pieces in bounded time, and every piece Box2D receives is
// one its polygon builder accepts. The serialized reader's target reaches the decomposition only
// through a whole stored collider; this one hands it the points directly.
// Input: one byte (bits 0-1: one to four paths), then per path a count byte (up to 63 points)
// and that many pairs of raw floats.
#include "FuzzRequire.h"

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Testing/Physics2DWorldStart.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace FuzzCollider2DOutline
{
namespace
{
using FuzzRequire::Require;

PolygonCollider2D& OutlineCollider()
{
    static PolygonCollider2D* collider = nullptr;
    if (collider == nullptr)
    {
        StartPhysics2DWorld().AwakeFromLoad(kDidLoadFromDisk);
        Orvane::GameObject& go = CreateGameObject("outline", "Transform", "PolygonCollider2D", nullptr);
        collider = go.QueryComponent<PolygonCollider2D>();
    }
    return *collider;
}
} // namespace
} // namespace FuzzCollider2DOutline

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace FuzzCollider2DOutline;
    PolygonCollider2D& collider = OutlineCollider();
    if (size < 2)
        return 0;
    const size_t paths = 1 + (data[0] & 3);
    size_t at = 1;
    Polygon2D& poly = collider.GetPoly();
    poly.SetPathCount(paths);
    for (size_t p = 0; p < paths; ++p)
    {
        Polygon2D::Path path;
        if (at < size)
        {
            const size_t wanted = data[at++] % 64;
            const size_t count = std::min<size_t>(wanted, (size - at) / 8);
            for (size_t i = 0; i < count; ++i, at += 8)
            {
                float xy[2];
                std::memcpy(xy, data + at, 8);
                path.push_back(Vector2f(xy[0], xy[1]));
            }
        }
        poly.SetPath(p, path);
    }
    collider.RefreshPoly();
    Require(collider.GetErrorState() >= 0 && collider.GetErrorState() <= 2);
    return 0;
}
