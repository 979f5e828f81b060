// Wind zones arrive in scene files and bundles: any bytes are read as a wind zone (streamed,
// byte-swapped, or checked against the class's own tree, optionally as version 1) on a game object
// of its own, which is then loaded (joining the wind manager when enabled). Its mode, radius and
// strengths are outside input and may be NaN, infinite or negative: the wind vector and force
// over boxes, the manager's sum and leaving the manager must neither trap nor crash.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1), then the zone's data; the last
// 24 bytes also give a box (centre, extent) the queries use beside fixed ones.
#include "FuzzObjectReads.h"
#include "FuzzQuietStart.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Terrain/WindManager.h"
#include "Runtime/Terrain/WindZone.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzQuietStart::StartObjectModelOnce();
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);

    Orvane::GameObject& go = CreateGameObject("wind", "Transform", "WindZone", nullptr);
    go.GetComponentTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    auto* zone = go.QueryComponent<WindZone>();
    FuzzObjectReads::Read(*zone, bytes, data[0] & 3, (data[0] & 4) != 0);
    zone->SetGameObjectInternal(&go);
    zone->AwakeFromLoad(kDidLoadFromDisk);

    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    AABB boxes[6] = {AABB(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(1.0f, 1.0f, 1.0f)),
                     AABB(Vector3f(40.0f, 0.0f, -7.0f), Vector3f(0.0f, 0.0f, 0.0f)),
                     AABB(Vector3f(1e30f, -1e30f, 0.0f), Vector3f(1e30f, 1.0f, 1.0f)),
                     AABB(Vector3f(nan, 0.0f, inf), Vector3f(1.0f, nan, -inf)),
                     AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(-5.0f, -5.0f, -5.0f)),
                     AABB()};
    if (size >= 25)
    {
        float box[6];
        std::memcpy(box, data + size - 24, 24);
        boxes[5] = AABB(Vector3f(box[0], box[1], box[2]), Vector3f(box[3], box[4], box[5]));
    }
    float sink = 0.0f;
    for (const AABB& box : boxes)
    {
        Vector4f vector(0.0f, 0.0f, 0.0f, 0.0f);
        if (zone->ComputeWindVector(box, vector))
            sink += vector.x + vector.w;
        for (float time : {0.0f, 12.5f, 1e9f, nan})
            sink += zone->ComputeWindForce(box, time).y;
        sink += WindManager::GetInstance().ComputeWindForce(box).z;
    }
    volatile float keep = sink;
    (void)keep;

    FuzzObjectReads::WriteBack(*zone);
    DestroyObjectHighLevel(&go);
    // Destroyed zones leave the manager.
    if (!WindManager::GetInstance().GetList().empty())
        __builtin_trap();
    return 0;
}
