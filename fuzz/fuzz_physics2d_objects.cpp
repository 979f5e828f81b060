// The 2D physics settings, rigid bodies and physics materials arrive in loaded scenes and
// bundles: any bytes are read as one (streamed, byte-swapped, or checked against the class's
// own tree, optionally as stored by version 1 or 2), repaired by the consistency pass and
// awoken; a rigid body then falls through ten fixed steps and one frame update. After the
// repair every clamped value lies within its bounds, the layer matrix has 32 entries, and no
// NaN or infinite value reaches Box2D (the body's pose stays finite).
// Input: one selector byte (bits 0-1 the read, bits 2-3 the stored version: none, 1 or 2,
// bits 4-5 the class: settings, rigid body, material), then the data.
#include "FuzzObjectReads.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Testing/Physics2DWorldStart.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace FuzzPhysics2DObjects
{
namespace
{
using FuzzObjectReads::Require;

// The settings stay unawoken: the settings case reads and awakes its own.
void StartOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    StartPhysics2DWorld();
}

bool Within(float value, float lower, float upper)
{
    return value >= lower && value <= upper;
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

void FuzzSettings(const dynamic_array<uint8_t>& bytes, uint8_t selector)
{
    Physics2DSettings& settings = GetPhysics2DSettings();
    settings.Reset();
    Read(settings, bytes, selector);
    settings.CheckConsistency();
    settings.AwakeFromLoad(kDidLoadFromDisk);
    Require(settings.GetLayerCollisionMatrix().size() == 32);
    Require(settings.GetVelocityIterations() >= 1 && settings.GetPositionIterations() >= 1);
    Require(settings.GetVelocityIterations() <= Physics2DSettings::kMaxIterations &&
            settings.GetPositionIterations() <= Physics2DSettings::kMaxIterations);
    for (int i = 0; i < Physics2DSettings::kTuningCount; ++i)
        Require(Within(settings.GetTuning(static_cast<Physics2DSettings::Tuning>(i)), 0.0001f, 1000000.0f));
    Require(Within(settings.GetMinPenetrationForPenalty(), 0.0001f, 1.0f));
    Require(std::isfinite(settings.GetGravity().x) && std::isfinite(settings.GetGravity().y));
    Require(std::isfinite(g_Box2DTuning.maxRotationSquared));
    (void)settings.GetIgnoreLayerCollision(3, 4);
    FuzzObjectReads::WriteBack(settings);
    settings.Reset();
    settings.AwakeFromLoad(kDidLoadFromDisk);
}

void FuzzBody(const dynamic_array<uint8_t>& bytes, uint8_t selector)
{
    Orvane::GameObject& go = CreateGameObject("body", "Transform", "Rigidbody2D", nullptr);
    auto* body = go.QueryComponent<Rigidbody2D>();
    body->Cleanup(Orvane::kNormalDeactivate);
    Read(*body, bytes, selector);
    body->SetGameObjectInternal(&go);
    body->CheckConsistency();
    Require(Within(body->GetMass(), 0.0001f, 1000000.0f));
    Require(Within(body->GetDrag(), 0.0f, 1000000.0f) && Within(body->GetAngularDrag(), 0.0f, 1000000.0f));
    Require(Within(body->GetGravityScale(), -1000000.0f, 1000000.0f));
    Require(body->GetInterpolation() < 3 && body->GetSleepMode() < 3 && body->GetCollisionDetectionMode() < 2);
    body->AwakeFromLoad(kDefaultAwakeFromLoad);
    IPhysics2D* physics = GetIPhysics2D();
    for (int step = 0; step < 10; ++step)
        physics->FixedUpdate();
    physics->DynamicUpdate();
    const Vector2f position = body->GetPosition();
    Require(std::isfinite(position.x) && std::isfinite(position.y));
    Require(std::isfinite(body->GetRotation()));
    FuzzObjectReads::WriteBack(*body);
    DestroyObjectHighLevel(&go, true);
}

void FuzzMaterial(const dynamic_array<uint8_t>& bytes, uint8_t selector)
{
    auto* material = static_cast<PhysicsMaterial2D*>(
        Object::Produce(PhysicsMaterial2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Read(*material, bytes, selector);
    material->CheckConsistency();
    Require(Within(material->GetFriction(), 0.0f, 100000.0f));
    Require(Within(material->GetBounciness(), 0.0f, 100000.0f));
    FuzzObjectReads::WriteBack(*material);
    DestroySingleObject(material);
}
} // namespace
} // namespace FuzzPhysics2DObjects

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzPhysics2DObjects::StartOnce();
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    const uint8_t selector = data[0];
    switch ((selector >> 4) & 3)
    {
    case 0:
        FuzzPhysics2DObjects::FuzzSettings(bytes, selector);
        break;
    case 1:
        FuzzPhysics2DObjects::FuzzBody(bytes, selector);
        break;
    default:
        FuzzPhysics2DObjects::FuzzMaterial(bytes, selector);
        break;
    }
    return 0;
}
