// The 2D joints arrive in loaded scenes and bundles: any bytes are read into one of the nine
// joint kinds (streamed, byte-swapped, or checked against the class's own tree, optionally as
// stored by an older version), repaired by the consistency pass and awoken between two bodies;
// ten fixed steps follow. After the repair the break limits are not NaN and the anchors are
// finite, and no NaN or infinite value reaches Box2D (both bodies' poses stay finite).
// The same holds for the force components beside them: the constant force and the effectors,
// read the same ways onto a trigger (a solid box for the surface and the platform) that a body
// overlaps.
// Input: one selector byte (bits 0-1 the read, bits 2-3 the stored version: none, 1, 2 or 3,
// bits 4-7 the kind: 0-8 the joints, 9 and up the force components), then the data.
#include "FuzzObjectReads.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/AnchoredJoint2D.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Testing/Physics2DWorldStart.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace FuzzPhysics2DJoints
{
namespace
{
using FuzzObjectReads::Require;

const char* const kJointClasses[] = {"SpringJoint2D", "DistanceJoint2D", "HingeJoint2D",
                                     "SliderJoint2D", "WheelJoint2D",    "RelativeJoint2D",
                                     "FixedJoint2D",  "FrictionJoint2D", "TargetJoint2D"};
constexpr int kJointClassCount = int(sizeof(kJointClasses) / sizeof(kJointClasses[0]));
const char* const kForceClasses[] = {"ConstantForce2D",   "AreaEffector2D",     "PointEffector2D",
                                     "SurfaceEffector2D", "BuoyancyEffector2D", "PlatformEffector2D"};
constexpr int kForceClassCount = int(sizeof(kForceClasses) / sizeof(kForceClasses[0]));

void StartOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    StartPhysics2DWorld();
}

bool IsFinitePose(const Rigidbody2D& body)
{
    const Vector2f position = body.GetPosition();
    return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(body.GetRotation());
}

void ReadInto(Object& object, const dynamic_array<uint8_t>& bytes, uint8_t selector)
{
    const int read = selector & 3;
    const int version = (selector >> 2) & 3;
    if (version == 0 || read < 2)
        FuzzObjectReads::Read(object, bytes, read, false);
    else
        FuzzObjectReads::SafeRead(object, bytes, read == 3, version);
}

// A force component on a body-less box (a trigger, except under the surface and platform
// effectors) used by it, with a body resting half inside; the component is read, repaired and awoken, then the
// world steps.
void FuzzForce(const dynamic_array<uint8_t>& bytes, uint8_t selector)
{
    const char* className = kForceClasses[((selector >> 4) - kJointClassCount) % kForceClassCount];
    const bool constantForce = std::strcmp(className, "ConstantForce2D") == 0;
    Orvane::GameObject& go =
        constantForce ? CreateGameObject("force", "Transform", "Rigidbody2D", "BoxCollider2D", className, nullptr)
                      : CreateGameObject("effector", "Transform", "BoxCollider2D", className, nullptr);
    Orvane::GameObject& other = CreateGameObject("other", "Transform", "Rigidbody2D", "BoxCollider2D", nullptr);
    other.GetComponentTransform().SetPosition(Vector3f(0.25f, 0.5f, 0.0f));
    auto* box = go.QueryComponent<BoxCollider2D>();
    auto* otherBody = other.QueryComponent<Rigidbody2D>();
    auto* component = static_cast<Behaviour*>(go.QueryComponentImplementation(Object::StringToClassID(className)));
    Require(box != nullptr && otherBody != nullptr && component != nullptr);
    box->SetIsTrigger(std::strcmp(className, "SurfaceEffector2D") != 0 &&
                      std::strcmp(className, "PlatformEffector2D") != 0);
    box->SetUsedByEffector(true);
    ReadInto(*component, bytes, selector);
    component->SetGameObjectInternal(&go);
    component->CheckConsistency();
    component->AwakeFromLoad(kDefaultAwakeFromLoad);
    IPhysics2D* physics = GetIPhysics2D();
    for (int step = 0; step < 10; ++step)
    {
        if (constantForce)
            component->FixedUpdate();
        physics->FixedUpdate();
    }
    Require(IsFinitePose(*otherBody));
    if (auto* body = go.QueryComponent<Rigidbody2D>())
        Require(IsFinitePose(*body));
    FuzzObjectReads::WriteBack(*component);
    DestroyObjectHighLevel(&go, true);
    DestroyObjectHighLevel(&other, true);
}

void FuzzJoint(const dynamic_array<uint8_t>& bytes, uint8_t selector)
{
    if ((selector >> 4) >= kJointClassCount)
    {
        FuzzForce(bytes, selector);
        return;
    }
    const char* className = kJointClasses[selector >> 4];
    Orvane::GameObject& go = CreateGameObject("joint", "Transform", "Rigidbody2D", className, nullptr);
    Orvane::GameObject& other = CreateGameObject("other", "Transform", "Rigidbody2D", nullptr);
    other.GetComponentTransform().SetPosition(Vector3f(1.0f, -1.0f, 0.0f));
    auto* joint = go.QueryComponent<Joint2D>();
    auto* body = go.QueryComponent<Rigidbody2D>();
    auto* otherBody = other.QueryComponent<Rigidbody2D>();
    Require(joint != nullptr && body != nullptr && otherBody != nullptr);
    joint->Cleanup(true);

    ReadInto(*joint, bytes, selector);
    joint->SetGameObjectInternal(&go);
    joint->CheckConsistency();
    Require(!std::isnan(joint->GetBreakForce()) && joint->GetBreakForce() >= 0.0f);
    Require(!std::isnan(joint->GetBreakTorque()) && joint->GetBreakTorque() >= 0.0f);
    if (auto* anchored = dynamic_object_cast<AnchoredJoint2D>(joint))
    {
        Require(std::isfinite(anchored->GetAnchor().x) && std::isfinite(anchored->GetAnchor().y));
        Require(std::isfinite(anchored->GetConnectedAnchor().x) && std::isfinite(anchored->GetConnectedAnchor().y));
    }
    // The stored reference may name anything; the awake runs between the two bodies.
    if (joint->UseConnectedBody())
        joint->SetConnectedBody(otherBody);
    joint->AwakeFromLoad(kDefaultAwakeFromLoad);
    IPhysics2D* physics = GetIPhysics2D();
    for (int step = 0; step < 10; ++step)
        physics->FixedUpdate();
    // A break in the steps destroys the joint component; the bodies stay.
    Require(IsFinitePose(*body) && IsFinitePose(*otherBody));
    if (auto* survivor = go.QueryComponent<Joint2D>())
        FuzzObjectReads::WriteBack(*survivor);
    DestroyObjectHighLevel(&go, true);
    DestroyObjectHighLevel(&other, true);
}
} // namespace
} // namespace FuzzPhysics2DJoints

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzPhysics2DJoints::StartOnce();
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    FuzzPhysics2DJoints::FuzzJoint(bytes, data[0]);
    return 0;
}
