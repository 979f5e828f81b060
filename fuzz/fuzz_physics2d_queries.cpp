// Scripts hand the 2D queries any numbers: each input is one query of the eight families in
// one of the three result forms, with raw floats (NaN and infinities included) for its points,
// directions, sizes, distance and depths, any layer mask and a result list of 0 to 64 entries
// or none, against a fixed scene of boxes and circles on four layers and four depths. A
// NonAlloc count never exceeds its list and agrees with the All form, entries past the count
// stay untouched, a null list counts as none, and a refused argument answers no hit.
// Input: byte 0 the family (bits 0-2) and form (bits 3-4, modulo 3), byte 1 the list length
// (modulo 66; 65 is no list), 4 bytes the layer mask, then up to 12 raw floats (missing ones 0).
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/Testing/ModuleObjectModel.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Testing/Physics2DWorldStart.h"
#include "fuzz/FuzzRequire.h"
#include "scripting-api/Physics2D/Physics2D.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace FuzzPhysics2DQueries
{
namespace
{
using FuzzRequire::Require;
using OrvaneEngine::Physics2D;
using OrvaneEngine::Vector2;

void StartOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    Physics2DSettings& settings = StartPhysics2DWorld();
    settings.AwakeFromLoad(kDefaultAwakeFromLoad);
    for (int i = 0; i < 24; ++i)
    {
        Orvane::GameObject& go = CreateGameObject("Shape", "Transform", nullptr);
        go.SetLayer(i % 4);
        go.GetComponentTransform().SetPosition(
            Vector3f(float(i % 6) * 2.0f - 5.0f, float(i / 6) * 2.0f - 3.0f, float(i % 4) - 1.5f));
        AddComponents(go, i % 2 == 0 ? "BoxCollider2D" : "CircleCollider2D", nullptr);
        if (i == 7)
            go.QueryComponent<Collider2D>()->SetIsTrigger(true);
    }
}

struct Input
{
    int family = 0;
    int form = 0;
    int capacity = 0;
    bool nullList = false;
    int mask = 0;
    float f[12] = {};
};

Input Decode(const uint8_t* data, size_t size)
{
    Input in;
    in.family = data[0] & 7;
    in.form = ((data[0] >> 3) & 3) % 3;
    in.capacity = data[1] % 66;
    in.nullList = in.capacity == 65;
    if (in.nullList)
        in.capacity = 0;
    size_t at = 2;
    if (size >= at + 4)
        std::memcpy(&in.mask, data + at, 4);
    at += 4;
    for (float& value : in.f)
    {
        if (size >= at + 4)
            std::memcpy(&value, data + at, 4);
        at += 4;
    }
    return in;
}

// One family's three forms: single (0), All (1), NonAlloc (2).
template<class Single, class All, class NonAlloc>
void RunHits(const Input& in, Single single, All all, NonAlloc nonAlloc)
{
    if (in.form == 0)
    {
        (void)single();
        return;
    }
    const Physics2D::Hits every = all();
    Require(every.size() <= 24);
    if (in.form == 1)
        return;
    Physics2D::Hits list(static_cast<size_t>(in.capacity));
    for (auto& hit : list)
        hit.set_fraction(-7.0f);
    const int count = nonAlloc(in.nullList ? nullptr : &list);
    Require(count >= 0 && count <= in.capacity);
    Require(static_cast<size_t>(count) == std::min(every.size(), static_cast<size_t>(in.capacity)));
    for (size_t i = static_cast<size_t>(count); i < list.size(); ++i)
        Require(list[i].get_fraction() == -7.0f);
}

template<class Single, class All, class NonAlloc>
void RunOverlaps(const Input& in, Single single, All all, NonAlloc nonAlloc)
{
    if (in.form == 0)
    {
        (void)single();
        return;
    }
    const Physics2D::Colliders every = all();
    Require(every.size() <= 24);
    if (in.form == 1)
        return;
    Physics2D::Colliders list(static_cast<size_t>(in.capacity));
    const int count = nonAlloc(in.nullList ? nullptr : &list);
    Require(count >= 0 && count <= in.capacity);
    Require(static_cast<size_t>(count) == std::min(every.size(), static_cast<size_t>(in.capacity)));
}

void Run(const Input& in)
{
    const float* f = in.f;
    const Vector2 a(f[0], f[1]);
    const Vector2 b(f[2], f[3]);
    const int mask = in.mask;
    switch (in.family)
    {
    case 0:
        RunHits(
            in, [&] { return Physics2D::Linecast(a, b, mask, f[4], f[5]); },
            [&] { return Physics2D::LinecastAll(a, b, mask, f[4], f[5]); },
            [&](Physics2D::Hits* r) { return Physics2D::LinecastNonAlloc(a, b, r, mask, f[4], f[5]); });
        break;
    case 1:
        RunHits(
            in, [&] { return Physics2D::Raycast(a, b, f[4], mask, f[5], f[6]); },
            [&] { return Physics2D::RaycastAll(a, b, f[4], mask, f[5], f[6]); },
            [&](Physics2D::Hits* r) { return Physics2D::RaycastNonAlloc(a, b, r, f[4], mask, f[5], f[6]); });
        break;
    case 2:
    {
        const Vector2 direction(f[3], f[4]);
        RunHits(
            in, [&] { return Physics2D::CircleCast(a, f[2], direction, f[5], mask, f[6], f[7]); },
            [&] { return Physics2D::CircleCastAll(a, f[2], direction, f[5], mask, f[6], f[7]); },
            [&](Physics2D::Hits* r) {
                return Physics2D::CircleCastNonAlloc(a, f[2], direction, r, f[5], mask, f[6], f[7]);
            });
        break;
    }
    case 3:
    {
        const Vector2 direction(f[5], f[6]);
        RunHits(
            in, [&] { return Physics2D::BoxCast(a, b, f[4], direction, f[7], mask, f[8], f[9]); },
            [&] { return Physics2D::BoxCastAll(a, b, f[4], direction, f[7], mask, f[8], f[9]); },
            [&](Physics2D::Hits* r) {
                return Physics2D::BoxCastNonAlloc(a, b, f[4], direction, r, f[7], mask, f[8], f[9]);
            });
        break;
    }
    case 4:
    {
        const OrvaneEngine::Ray ray(OrvaneEngine::Vector3(f[0], f[1], f[2]), OrvaneEngine::Vector3(f[3], f[4], f[5]));
        RunHits(
            in, [&] { return Physics2D::GetRayIntersection(ray, f[6], mask); },
            [&] { return Physics2D::GetRayIntersectionAll(ray, f[6], mask); },
            [&](Physics2D::Hits* r) { return Physics2D::GetRayIntersectionNonAlloc(ray, r, f[6], mask); });
        break;
    }
    case 5:
        RunOverlaps(
            in, [&] { return Physics2D::OverlapPoint(a, mask, f[2], f[3]); },
            [&] { return Physics2D::OverlapPointAll(a, mask, f[2], f[3]); },
            [&](Physics2D::Colliders* r) { return Physics2D::OverlapPointNonAlloc(a, r, mask, f[2], f[3]); });
        break;
    case 6:
        RunOverlaps(
            in, [&] { return Physics2D::OverlapCircle(a, f[2], mask, f[3], f[4]); },
            [&] { return Physics2D::OverlapCircleAll(a, f[2], mask, f[3], f[4]); },
            [&](Physics2D::Colliders* r) {
                return Physics2D::OverlapCircleNonAlloc(a, f[2], r, mask, f[3], f[4]);
            });
        break;
    default:
        RunOverlaps(
            in, [&] { return Physics2D::OverlapArea(a, b, mask, f[4], f[5]); },
            [&] { return Physics2D::OverlapAreaAll(a, b, mask, f[4], f[5]); },
            [&](Physics2D::Colliders* r) { return Physics2D::OverlapAreaNonAlloc(a, b, r, mask, f[4], f[5]); });
        break;
    }
}
} // namespace
} // namespace FuzzPhysics2DQueries

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    FuzzPhysics2DQueries::StartOnce();
    FuzzPhysics2DQueries::Run(FuzzPhysics2DQueries::Decode(data, size));
    return 0;
}
