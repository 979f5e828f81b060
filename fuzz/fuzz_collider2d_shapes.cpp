// The four 2D colliders arrive in loaded scenes and bundles: any bytes are read as one
// (streamed, byte-swapped, or checked against the class's own tree, optionally as stored by
// version 1 with "m_Center" or version 2), repaired by the consistency pass and built on a
// rigid body or on the ground body, then stepped. Their geometry is validated before Box2D
// sees it, so no input reaches one of Box2D's asserts (they abort), and the error state is
// always 0, 1 or 2.
// Input: one selector byte (bits 0-1 the read, bits 2-3 the stored version: none, 1 or 2,
// bits 4-5 the class: box, circle, edge, polygon, bit 6 on a rigid body), then the data.
#include "FuzzObjectReads.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Testing/Physics2DWorldStart.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace FuzzCollider2DShapes
{
namespace
{
using FuzzObjectReads::Require;

void StartOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    StartPhysics2DWorld().AwakeFromLoad(kDidLoadFromDisk);
}

void Read(Object& object, const dynamic_array<uint8_t>& bytes, uint8_t selector)
{
    const int read = selector & 3;
    const int version = (selector >> 2) & 3;
    if (version == 0 || read < 2)
        FuzzObjectReads::Read(object, bytes, read, false);
    else
        FuzzObjectReads::SafeRead(object, bytes, read == 3, version == 1 ? 1 : 2);
}

const char* const kColliderClasses[] = {"BoxCollider2D", "CircleCollider2D", "EdgeCollider2D", "PolygonCollider2D"};

void FuzzCollider(const dynamic_array<uint8_t>& bytes, uint8_t selector)
{
    const char* className = kColliderClasses[(selector >> 4) & 3];
    const bool onBody = (selector & 0x40) != 0;
    Orvane::GameObject& go = onBody ? CreateGameObject("shape", "Transform", "Rigidbody2D", className, nullptr)
                                    : CreateGameObject("shape", "Transform", className, nullptr);
    auto* collider = go.QueryComponent<Collider2D>();
    collider->Cleanup(false);
    Read(*collider, bytes, selector);
    collider->SetGameObjectInternal(&go);
    collider->CheckConsistency();
    Require(std::isfinite(collider->GetOffset().x) && std::isfinite(collider->GetOffset().y));
    Require(collider->GetDensity() >= 0.0f && collider->GetDensity() <= Collider2D::kMaxDensity);
    collider->AwakeFromLoad(kDefaultAwakeFromLoad);
    Require(collider->GetErrorState() >= 0 && collider->GetErrorState() <= 2);
    IPhysics2D* physics = GetIPhysics2D();
    for (int step = 0; step < 5; ++step)
        physics->FixedUpdate();
    (void)collider->GetBounds();
    FuzzObjectReads::WriteBack(*collider);
    DestroyObjectHighLevel(&go, true);
}
} // namespace
} // namespace FuzzCollider2DShapes

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzCollider2DShapes::StartOnce();
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    FuzzCollider2DShapes::FuzzCollider(bytes, data[0]);
    return 0;
}
