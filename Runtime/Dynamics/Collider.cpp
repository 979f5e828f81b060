/*
 * Ties a collider component to the PhysX shape that stands for it in the clothing of the scene's
 * actors. A derived class's Create hands its geometry to FinalizeCreate, which puts the shape on
 * the nearest active Rigidbody's actor, or on a static actor of its own when there is none. An
 * actor's userData tells the two cases apart: null means a static actor that this collider owns
 * and releases. Settings, messages and transform changes then edit the live shape, or rebuild it
 * through Cleanup and Create when the body it belongs to changes. Code here must expect m_Shape to
 * be null, as it is while the collider is inactive, disabled or could not be created.
 */
#include "Runtime/Dynamics/Collider.h"

#include "Platform/Physics3D/PxPhysics.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsConversions.h"
#include "Runtime/Dynamics/PhysicsFiltering.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/Vehicles.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(Collider)

using namespace physx;

namespace ColliderDetail
{
namespace
{
// The flags that ShapeFlagsFor decides afresh. Other bits of the shape, such as eVISUALIZATION,
// pass through it unchanged.
constexpr PxU8 kShapeFlagMask =
    PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eTRIGGER_SHAPE;

// The trigger rule: a trigger only answers queries and reports; a solid shape simulates unless
// it is a mesh or height field on a moving body, which the kit cannot simulate.
PxU8 ShapeFlagsFor(PxU8 current, bool trigger, const PxShape& shape, const PxRigidActor& actor)
{
    PxU8 flags = current & ~kShapeFlagMask;
    // PhysX does not accept a shape that is both simulated and a trigger, so this branch returns
    // before the simulation flag can be added.
    if (trigger)
        return flags | PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eTRIGGER_SHAPE;
    flags |= PxShapeFlag::eSCENE_QUERY_SHAPE;
    const auto type = shape.getGeometryType();
    const bool meshLike = type == PxGeometryType::eTRIANGLEMESH || type == PxGeometryType::eHEIGHTFIELD;
    const auto* dynamic =
        actor.getType() == PxActorType::eRIGID_DYNAMIC ? static_cast<const PxRigidDynamic*>(&actor) : nullptr;
    // A kinematic body does not count as moving. A triangle mesh on a static or kinematic actor
    // gets query and simulation flags; the same mesh on a non-kinematic body gets the query flag
    // alone, so it can still be found by queries but takes no part in contacts.
    const bool movingBody = dynamic != nullptr && (dynamic->getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC) == 0;
    if (!(meshLike && movingBody))
        flags |= PxShapeFlag::eSIMULATION_SHAPE;
    return flags;
}

// Mode 2 includes the bit of mode 1, so a test for kFilterContinuous matches both. Any other
// number, 0 included, gives no bits.
PxU32 ModeBits(int collisionDetectionMode)
{
    switch (collisionDetectionMode)
    {
    case 1:
        return kFilterContinuous;
    case 2:
        return kFilterContinuous | kFilterContinuousDynamic;
    default:
        return 0;
    }
}

// The message system passes the receiver as void*, so the cast holds only because InitializeClass
// registers these handlers under the Collider class.
void ColliderLayersChanged(void* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->SetupLayer();
}
void ColliderForceRecreate(void* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->CreateWithoutIgnoreAttach();
}
void ColliderTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<Collider*>(receiver)->TransformChanged(data.GetInt());
}
} // namespace
} // namespace ColliderDetail
using namespace ColliderDetail;

// Bit 1 is tested first and wins when both are set: a mask of 3 gives 0x21C00, not 0x21400. Each
// result leaves the low byte clear, because word0 of the filter data keeps the layer there and the
// two are joined with a plain OR.
PxU32 ContactReportBits(int supportedMessages)
{
    if ((supportedMessages & 1) != 0)
        return 0x21C00;
    if ((supportedMessages & 2) != 0)
        return 0x21400;
    return 0;
}

// The manager's default is read once, at construction, and is 0 when no manager exists.
Collider::Collider(MemLabelIdentifier label, ObjectCreationMode mode)
    : Orvane::Component(label, mode),
      m_ContactOffset(GetPhysicsManagerPtr() != nullptr ? GetPhysicsManagerPtr()->GetDefaultContactOffset() : 0.0f)
{
}

// The derived part is already gone at this point, so the base Cleanup is named outright. The
// ignore list was not empty inside the branch, hence the false: it lets IgnoreListChanged take
// this collider out of the global count, which would otherwise stay too high.
Collider::~Collider()
{
    Collider::Cleanup();
    if (!m_IgnoredColliders.empty())
    {
        m_IgnoredColliders.clear();
        IgnoreListChanged(false);
    }
}

void Collider::MainThreadCleanup()
{
    // No trigger pair outlives its collider: the maps drop it at the end of the step.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RemoveFromTriggerEnterCacheIfRequired(*this);
    // Releasing here makes the destructor's Cleanup a no-op, since m_Shape is then null.
    Collider::Cleanup();
    Super::MainThreadCleanup();
}

// The transform handler is registered with an int payload because it reads the change mask through
// GetInt.
void Collider::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kLayerChanged, &ColliderLayersChanged, 0);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kForceRecreateCollider, &ColliderForceRecreate, 0);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &ColliderTransformChanged,
                                               MessageIdentifier::kInt);
}

bool Collider::IsActiveAndEnabled() const
{
    return GetGameObjectPtr() != nullptr && GetGameObject().IsActive() && m_Enabled;
}

// Returns true when the value must be refused, the opposite sense of its argument, so that a
// setter can write "if refused, return".
bool Collider::RefuseNonFinite(bool finite, const char* what) const
{
    if (finite)
        return false;
    ErrorStringObject(Format("%s of the collider %s must be finite; the value is refused", what,
                             GetSceneHierarchyPathDescriptive(const_cast<Collider*>(this)).c_str())
                          .c_str(),
                      GetInstanceID());
    return true;
}

// ---- Attachment and creation ----

Rigidbody* Collider::FindNewAttachedRigidbody(const Rigidbody* ignore) const
{
    auto accept = [ignore](Orvane::GameObject& go) -> Rigidbody*
    {
        auto* body = static_cast<Rigidbody*>(go.QueryComponentExactTypeImplementation(Rigidbody::kClassID));
        return body != nullptr && go.IsActive() && body != ignore ? body : nullptr;
    };
    if (Rigidbody* own = accept(GetGameObject()))
        return own;
    for (Transform* t = GetGameObject().GetComponentTransform().GetParent(); t != nullptr; t = t->GetParent())
        if (t->GetGameObjectPtr() != nullptr)
            if (Rigidbody* body = accept(t->GetGameObject()))
                return body;
    return nullptr;
}

Rigidbody* Collider::GetRigidbody() const
{
    // The body comes from the actor's userData, so a collider on its own static actor yields null
    // here without a separate test.
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return nullptr;
    return static_cast<Rigidbody*>(m_Shape->getActor()->userData);
}

// Success shows in m_Shape: it is null on return if anything failed. The ignore argument is passed
// on to the search for a body.
void Collider::FinalizeCreate(const PxGeometry& geometry, const Rigidbody* ignore)
{
    PxPhysics* sdk = GetDynamicsSDK();
    if (sdk == nullptr || GetDynamicsScene() == nullptr)
        return;
    static const char* kNoActor =
        "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";
    if (Rigidbody* body = FindNewAttachedRigidbody(ignore))
    {
        // The body must build its actor before GetActor is asked for it.
        body->Create(true);
        PxRigidDynamic* actor = body->GetActor();
        if (actor == nullptr)
        {
            ErrorStringObject(kNoActor, GetInstanceID());
            return;
        }
        const int mode = body->GetCollisionDetectionMode();
        actor->setRigidBodyFlag(PxRigidBodyFlag::eENABLE_CCD, mode == 1 || mode == 2);
        CreateShapeInternal(geometry, *actor, mode, !body->GetDetectCollisions());
        if (m_Shape == nullptr)
            return;
        // The shape lives in the body's space, so the collider's pose is converted first. If the
        // result is not finite the shape keeps the local pose it was created with.
        Matrix4x4f relative;
        if (GetRelativePositionAndRotation(body->GetGameObject().GetComponentTransform(), relative))
        {
            Quaternionf q;
            MatrixToQuaternion(relative, q);
            m_Shape->setLocalPose(PxTransform(ToPx(relative.GetPosition()), PxQuat(q.x, q.y, q.z, q.w)));
        }
        // A trigger, or a mesh on a moving body, has no simulation flag and so leaves the mass
        // properties alone. The final false likewise keeps non-simulated shapes out of the
        // inertia.
        if (body->GetImplicitTensor() && (m_Shape->getFlags() & PxShapeFlag::eSIMULATION_SHAPE) != 0 &&
            !body->GetIsKinematic())
            PxRigidBodyExt::setMassAndUpdateInertia(*actor, body->GetMass(), nullptr, false);
        body->InvalidateAssociatedVehicle();
        return;
    }
    PxRigidStatic* actor = sdk->createRigidStatic(PxTransform());
    if (actor == nullptr)
    {
        ErrorStringObject(kNoActor, GetInstanceID());
        return;
    }
    // The null marks the actor as the collider's own. Cleanup, GetRigidbody and
    // SupportedMessagesDidChange all rely on it.
    actor->userData = nullptr;
    CreateShapeInternal(geometry, *actor, 0, false);
    if (m_Shape == nullptr)
    {
        // The actor is not in the scene yet and nothing else refers to it, so it would leak if it
        // were not released here.
        actor->release();
        return;
    }
    // The pose is set before the actor enters the scene; the other way round it would first appear
    // at the origin.
    FetchPoseFromTransform();
    GetDynamicsScene()->addActor(*actor);
    SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
}

void Collider::CreateShapeInternal(const PxGeometry& geometry, PxRigidActor& actor, int collisionDetectionMode,
                                   bool disableCollision)
{
    // A collider without a material, or whose material has no kit object, uses the default one. If
    // that is missing too, no shape is made and the error below is reported.
    PxMaterial* material = GetPxMaterial();
    if (material == nullptr)
        material = GetDefaultPxMaterial();
    PxShape* shape = material != nullptr
                         ? actor.createShape(geometry, *material,
                                             PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE |
                                                 PxShapeFlag::eVISUALIZATION)
                         : nullptr;
    if (shape == nullptr)
    {
        ErrorStringObject(("Could not create the collider's shape. " + GetSceneHierarchyPathDescriptive(this)).c_str(),
                          GetInstanceID());
        return;
    }
    // Set only after creation succeeded, since FinalizeCreate reads a null m_Shape as failure.
    m_Shape = shape;
    shape->userData = this;
    const PxU8 flags = ShapeFlagsFor(shape->getFlags(), m_IsTrigger, *shape, actor);
    const bool onBody = actor.userData != nullptr;
    // Contacts are reported if either the collider's object or the body's object handles the
    // messages, so the two masks are merged.
    int messages = GetGameObject().GetSupportedMessages();
    if (onBody)
        messages |= static_cast<Rigidbody*>(actor.userData)->GetGameObject().GetSupportedMessages();
    PxFilterData simulation;
    // The low byte is the layer and the report bits sit above it: layer 5 with message bit 1 gives
    // 0x21C05. Words 1 and 3 carry this collider's address for WordsToPointer, which leaves word 2
    // for the mode, actor kind and disabled bits.
    simulation.word0 = GetGameObject().GetLayer() | ContactReportBits(messages);
    SelfPointerToWords(simulation.word1, simulation.word3);
    simulation.word2 = ModeBits(collisionDetectionMode) |
                       (actor.getType() == PxActorType::eRIGID_DYNAMIC ? kFilterDynamicActor : kFilterStaticActor) |
                       (disableCollision ? kFilterDisabled : 0u);
    // Queries get the same layer and address but a zero word 2, so neither the collision mode nor
    // the disabled bit reaches them.
    PxFilterData query{simulation.word0, simulation.word1, 0, simulation.word3};
    shape->setSimulationFilterData(simulation);
    shape->setQueryFilterData(query);
    shape->setFlags(flags);
    shape->setRestOffset(0.0f);
    shape->setContactOffset(m_ContactOffset);
    SetDisableCollision(disableCollision);
}

// Does nothing without a shape, so it may be called repeatedly.
void Collider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    // Done while m_Shape is still set, before the shape goes away.
    ResetWheelQueriesTouchingCollider(*this);
    PxRigidActor* actor = m_Shape->getActor();
    PxShape* shape = m_Shape;
    // Cleared before the release, so that the collider never points at a released shape.
    m_Shape = nullptr;
    // A body's actor outlives the collider and loses just this shape. A static actor belongs to
    // the collider and is released whole, which takes its shape along.
    if (actor != nullptr && actor->userData != nullptr)
    {
        actor->detachShape(*shape);
        shape->release();
    }
    else if (actor != nullptr)
        actor->release();
    else
        shape->release();
}

// Rebuilds an existing shape only; it never brings one to life for a collider that has none.
// CreatePhysXObjIfNeeded covers the reverse case.
void Collider::ReCreate()
{
    if (m_Shape == nullptr)
        return;
    Cleanup();
    Create(nullptr);
}

void Collider::CreatePhysXObjIfNeeded()
{
    if (m_Shape == nullptr && IsActiveAndEnabled())
        Create(nullptr);
}

// Unlike CreatePhysXObjIfNeeded, this calls Create even when a shape exists. The ignored body is
// left out of the search for a body to attach to.
void Collider::RecreateCollider(const Rigidbody* ignore)
{
    if (IsActiveAndEnabled())
        Create(ignore);
}

void Collider::CreateWithoutIgnoreAttach()
{
    if (IsActiveAndEnabled())
        Create(nullptr);
}

void Collider::RigidbodyMassDistributionChanged()
{
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassDistribution();
}

// ---- Life cycle ----

void Collider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!IsActiveAndEnabled())
    {
        Cleanup();
        return;
    }
    // Loading writes the fields without going through the setters, so a shape that already exists
    // is given the material and trigger state again. The SupportsMaterial test avoids the error
    // SetMaterial reports for types without one.
    if (m_Shape != nullptr)
    {
        if (SupportsMaterial())
            SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    CreatePhysXObjIfNeeded();
    RigidbodyMassDistributionChanged();
}

void Collider::Deactivate(Orvane::DeactivateOperation operation)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RemoveFromTriggerEnterCacheIfRequired(*this);
    // The shape is released before the ignore relations are undone. The loop edits the other
    // colliders' lists, not the one it walks, so its iterators stay valid; this collider's own
    // list is cleared afterwards.
    Cleanup();
    // Ignore relations do not survive a deactivation, on either side.
    for (Collider* other : m_IgnoredColliders)
        if (other != this)
            other->IgnoreCollision(this, false);
    // Taken before the clear, because IgnoreListChanged compares the state before with the state
    // after.
    const bool wasEmpty = m_IgnoredColliders.empty();
    m_IgnoredColliders.clear();
    IgnoreListChanged(wasEmpty);
    Super::Deactivate(operation);
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // Must be stored before CreatePhysXObjIfNeeded, which reads it through IsActiveAndEnabled:
    // when disabling, Cleanup removes the shape and nothing is created in its place.
    m_Enabled = enabled;
    if (!enabled)
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->RemoveFromTriggerEnterCacheIfRequired(*this);
    Cleanup();
    CreatePhysXObjIfNeeded();
}

// ---- Settings ----

void Collider::SetIsTrigger(bool trigger)
{
    // Kept even without a shape, as CreateShapeInternal reads it for the next one.
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    m_Shape->setFlags(ShapeFlagsFor(m_Shape->getFlags(), trigger, *m_Shape, *m_Shape->getActor()));
    // A trigger does not simulate, so switching changes which shapes count towards the body's mass
    // distribution.
    RigidbodyMassDistributionChanged();
}

PxMaterial* Collider::GetPxMaterial() const
{
    const PhysicMaterial* material = m_Material;
    return material != nullptr ? material->GetPxMaterial() : nullptr;
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (!SupportsMaterial())
        ErrorStringObject(
            Format("Setting the Material property is not supported for Colliders of type %s.", GetClassName()).c_str(),
            GetInstanceID());
    m_Material = material;
    if (m_Shape == nullptr)
        return;
    PxMaterial* px = GetPxMaterial();
    if (px == nullptr)
        px = GetDefaultPxMaterial();
    if (px != nullptr)
        m_Shape->setMaterials(&px, 1);
}

void Collider::SetContactOffset(float offset)
{
    if (m_Shape == nullptr)
        return;
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // the second test catches infinity.
    if (!(offset > 0.0f) || !std::isfinite(offset))
    {
        ErrorStringObject("Contact offset must be greater than zero", GetInstanceID());
        return;
    }
    m_ContactOffset = offset;
    m_Shape->setContactOffset(offset);
}

void Collider::SetupLayer()
{
    if (m_Shape == nullptr)
        return;
    const PxFilterData simulation = m_Shape->getSimulationFilterData();
    const PxFilterData query = m_Shape->getQueryFilterData();
    // Replaces the layer byte and keeps the report bits: 0x21408 on a move to layer 9 becomes
    // 0x21409. Word 2 is carried over separately for each filter because the simulation one holds
    // bits that the query one does not.
    const PxU32 word0 = GetGameObject().GetLayer() | (simulation.word0 & ~0xFFu);
    PxU32 low, high;
    SelfPointerToWords(low, high);
    m_Shape->setSimulationFilterData(PxFilterData{word0, low, simulation.word2, high});
    m_Shape->setQueryFilterData(PxFilterData{word0, low, query.word2, high});
}

void Collider::SetDisableCollision(bool disable)
{
    if (m_Shape == nullptr)
        return;
    // Changes one bit of the simulation filter and leaves the rest of word 2, and the query
    // filter, as they were.
    PxFilterData data = m_Shape->getSimulationFilterData();
    data.word2 = disable ? (data.word2 | kFilterDisabled) : (data.word2 & ~static_cast<PxU32>(kFilterDisabled));
    m_Shape->setSimulationFilterData(data);
}

void Collider::SupportedMessagesDidChange(int mask)
{
    if ((mask & 0x200) != 0)
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->AddToTriggerStayStatesIfRequired(*this);
    // A body keeps the report bits of the colliders on it.
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr || m_Shape->getActor()->userData != nullptr)
        return;
    PxFilterData data = m_Shape->getSimulationFilterData();
    // The reverse of SetupLayer: the layer byte stays and the bits above it are replaced. With
    // 0x21C05, a mask of 2 gives 0x21405 and a mask of 0 gives 5.
    data.word0 = (data.word0 & 0xFF) | ContactReportBits(mask);
    m_Shape->setSimulationFilterData(data);
}

// Splits the address into its low and high 32 bits: 0x7F1234567890 gives a = 0x34567890 and b =
// 0x7F12. WordsToPointer joins them again, so both must keep the same order.
void Collider::SelfPointerToWords(PxU32& a, PxU32& b) const
{
    const auto address = std::bit_cast<uintptr_t>(this);
    a = static_cast<PxU32>(address);
    b = static_cast<PxU32>(static_cast<uint64_t>(address) >> 32);
}

Collider* Collider::WordsToPointer(PxU32 a, PxU32 b)
{
    return std::bit_cast<Collider*>(static_cast<uintptr_t>((static_cast<uint64_t>(b) << 32) | a));
}

// ---- Ignore list ----

void Collider::IgnoreCollision(Collider* other, bool ignore)
{
    if (other == this || other == nullptr)
        return;
    auto at = std::lower_bound(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), other);
    const bool present = at != m_IgnoredColliders.end() && *at == other;
    const bool wasEmpty = m_IgnoredColliders.empty();
    if (ignore && !present)
        m_IgnoredColliders.insert(at, other);
    else if (!ignore && present)
        m_IgnoredColliders.erase(at);
    IgnoreListChanged(wasEmpty);
}

namespace ColliderDetail
{
// The colliders whose ignore list is not empty. Lists change on the main thread; filters may read
// the count from a query on another thread, hence the atomic.
std::atomic<unsigned> gCollidersWithIgnoreLists{0};
} // namespace ColliderDetail

// Counts only the change between empty and not empty. The first entry adds 1, a second entry
// returns early because the list was not empty before either, and removing the last entry
// subtracts 1. Each edit of the list must therefore be followed by one call with the state from
// before it.
void Collider::IgnoreListChanged(bool wasEmpty)
{
    if (wasEmpty == m_IgnoredColliders.empty())
        return;
    if (wasEmpty)
        ColliderDetail::gCollidersWithIgnoreLists.fetch_add(1, std::memory_order_relaxed);
    else
        ColliderDetail::gCollidersWithIgnoreLists.fetch_sub(1, std::memory_order_relaxed);
}

// Subtracts the caller's own list from the count: with a count of 1 and a list of its own the
// answer is false, with a count of 2 it is true. A null self has nothing to subtract.
bool Collider::OthersHoldIgnoreLists(const Collider* self)
{
    const unsigned own = self != nullptr && !self->m_IgnoredColliders.empty() ? 1u : 0u;
    return ColliderDetail::gCollidersWithIgnoreLists.load(std::memory_order_relaxed) > own;
}

bool Collider::ShouldIgnoreCollision(const Collider* other) const
{
    return std::binary_search(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), other);
}

// ---- Placement ----

void Collider::GetPositionAndRotation(const Transform& transform, Matrix4x4f& matrix)
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    matrix.SetTR(position, rotation);
}

void Collider::GetPositionAndRotationUtility(const Transform& transform, const Vector3f& centre, Matrix4x4f& matrix)
{
    matrix.SetTR(transform.TransformPoint(centre), transform.GetRotation());
}

// Gives the collider's pose in the body's space, both taken without scale. For an unrotated body
// at (10, 0, 0) and a collider at (12, 1, 0) the position is (2, 1, 0). The matrix is already
// written when the check fails, so a caller may use it only if the result is true.
bool Collider::GetRelativePositionAndRotation(const Transform& bodyTransform, Matrix4x4f& out)
{
    Matrix4x4f own;
    GetPositionAndRotation(GetGameObject().GetComponentTransform(), own);
    const Matrix4x4f toBody = bodyTransform.GetWorldToLocalMatrixNoScale();
    MultiplyMatrices4x4(&toBody, &own, &out);
    static constexpr int kChecked[] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15};
    for (int i : kChecked)
        if (!std::isfinite(out.m_Data[i]))
        {
            ErrorStringObject(("Infinity or NaN floating point numbers appear when calculating the transform matrix "
                               "for a Collider. " +
                               GetSceneHierarchyPathDescriptive(this))
                                  .c_str(),
                              GetInstanceID());
            return false;
        }
    return true;
}

void SetShapeLocalPoseAndWakeUpActor(PxShape* shape, PxRigidActor* actor, const Matrix4x4f& matrix)
{
    Quaternionf q;
    MatrixToQuaternion(matrix, q);
    const Vector3f p = matrix.GetPosition();
    shape->setLocalPose(PxTransform(PxVec3(p.x, p.y, p.z), PxQuat(q.x, q.y, q.z, q.w)));
    // PhysX allows wakeUp only on a non-kinematic dynamic actor that is in a scene, so the other
    // cases stop after the pose is set.
    if (actor == nullptr || actor->getType() != PxActorType::eRIGID_DYNAMIC || actor->getScene() == nullptr)
        return;
    auto* dynamic = static_cast<PxRigidDynamic*>(actor);
    if ((dynamic->getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC) == 0)
        dynamic->wakeUp();
}

// Climbs the parents only when bit 0x20 is set, and rebuilds only when the body found differs from
// the one the shape is on. Without a body before or after, both are null and the shape stays.
void Collider::TransformChanged(int changeMask)
{
    if ((changeMask & 0x20) == 0 || m_Shape == nullptr)
        return;
    const Rigidbody* current = GetRigidbody();
    if (current != FindNewAttachedRigidbody(nullptr))
        ReCreate();
}

namespace
{
// Tested per axis, limit included, so the reach is a box rather than a sphere.
bool CentreInReach(const Vector3f& centre)
{
    return std::fabs(centre.x) <= Collider::kMaxCentre && std::fabs(centre.y) <= Collider::kMaxCentre &&
           std::fabs(centre.z) <= Collider::kMaxCentre;
}
} // namespace

// A centre past the reach is refused like a non-finite one: the kit cannot place it.
bool Collider::RefuseCentre(const Vector3f& centre) const
{
    if (RefuseNonFinite(IsFinite(centre), "The centre"))
        return true;
    if (CentreInReach(centre))
        return false;
    ErrorStringObject(Format("The centre (%g, %g, %g) of the collider %s is farther than %g from its object; the "
                             "value is refused",
                             centre.x, centre.y, centre.z,
                             GetSceneHierarchyPathDescriptive(const_cast<Collider*>(this)).c_str(), kMaxCentre)
                          .c_str(),
                      GetInstanceID());
    return true;
}

// A non-finite centre is reset silently, as the first test ends the condition; one that is merely
// too far is also reported by RefuseCentre.
void Collider::RepairStoredCentre(Vector3f& centre) const
{
    if (!IsFinite(centre) || RefuseCentre(centre))
        centre = Vector3f(0.0f, 0.0f, 0.0f);
}

void Collider::SetShapeCenter(Vector3f& field, const Vector3f& center)
{
    if (RefuseCentre(center))
        return;
    if (center != field)
        field = center;
    // The placement bit makes PrimitiveTransformChanged update the mass distribution even if the
    // collider sits on the body's own object, where a plain move would not.
    if (m_Shape != nullptr)
        TransformChanged(kLocalPlacementChanged | 3);
}

void Collider::PrimitiveTransformChanged(int changeMask)
{
    // Runs first because it may rebuild the shape on another body. That can also leave no shape,
    // hence the test after it, and the body is looked up only afterwards.
    Collider::TransformChanged(changeMask);
    if (m_Shape == nullptr)
        return;
    if ((changeMask & 8) != 0)
        ScaleChanged();
    Rigidbody* body = GetRigidbody();
    if (body == nullptr)
    {
        FetchPoseFromTransform();
        return;
    }
    Matrix4x4f relative;
    if (GetRelativePositionAndRotation(body->GetGameObject().GetComponentTransform(), relative))
        SetShapeLocalPoseAndWakeUpActor(m_Shape, m_Shape->getActor(), relative);
    // A collider on the body's own object moves along with it, so its relative pose and the mass
    // distribution stay the same unless the scale or the local placement changed. On a child
    // object any move may shift the mass.
    if ((changeMask & 8) != 0 || (changeMask & kLocalPlacementChanged) != 0 ||
        &body->GetGameObject() != &GetGameObject())
        RigidbodyMassDistributionChanged();
}

// Moves the whole actor, not the shape within it, so it suits the collider's own static actor; a
// collider on a body is placed by its local pose instead.
void Collider::FetchPoseFromTransform()
{
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return;
    Matrix4x4f matrix;
    GetPositionAndRotation(GetGameObject().GetComponentTransform(), matrix);
    Quaternionf q;
    MatrixToQuaternion(matrix, q);
    const Vector3f p = matrix.GetPosition();
    // A non-finite pose would reach the kit's broad phase: the actor stays where it was.
    if (!IsFinite(p) || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
    {
        ErrorStringObject(("Infinity or NaN floating point numbers appear when calculating the transform matrix for "
                           "a Collider. " +
                           GetSceneHierarchyPathDescriptive(this))
                              .c_str(),
                          GetInstanceID());
        return;
    }
    m_Shape->getActor()->setGlobalPose(PxTransform(ToPx(p), PxQuat(q.x, q.y, q.z, q.w)), true);
}

void Collider::FetchPoseFromTransformUtility(const Vector3f&)
{
    FetchPoseFromTransform();
}

// ---- Bounds and queries ----

PxTransform Collider::GetShapeWorldPose() const
{
    return MultiplyPoses(m_Shape->getActor()->getGlobalPose(), m_Shape->getLocalPose());
}

// Without a shape the box has no size and lies at the object's position. Otherwise corners at 1
// and 5 on an axis give a centre of 0.5 + 2.5 = 3 and an extent of 2.5 - 0.5 = 2.
AABB Collider::GetBounds()
{
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return AABB(GetGameObject().GetComponentTransform().GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    const PxBounds3 bounds = PxGeometryQuery::getWorldBounds(m_Shape->getGeometry(), GetShapeWorldPose(), 1.0f);
    const Vector3f low = FromPx(bounds.minimum), high = FromPx(bounds.maximum);
    // Halved before they are combined: corners near the float limit would otherwise sum to infinity.
    return AABB(low * 0.5f + high * 0.5f, high * 0.5f - low * 0.5f);
}

// Without a shape the object's position stands in for the bounds, and the squared distance is
// measured to it.
void Collider::ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& sqrDistance)
{
    sqrDistance = std::numeric_limits<float>::infinity();
    if (m_Shape == nullptr)
    {
        closest = GetGameObject().GetComponentTransform().GetPosition();
        sqrDistance = SqrMagnitude(point - closest);
        return;
    }
    CalculateClosestPoint(point, GetBounds(), closest, sqrDistance);
}

bool Collider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit)
{
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return false;
    // An unlimited ray is passed on with the largest finite length.
    if (maxDistance == std::numeric_limits<float>::infinity())
        maxDistance = std::numeric_limits<float>::max();
    PxRaycastHit px;
    const PxU32 count = PxGeometryQuery::raycast(
        ToPx(ray.GetOrigin()), ToPx(ray.GetDirection()), m_Shape->getGeometry(), GetShapeWorldPose(), maxDistance,
        PxHitFlag::ePOSITION | PxHitFlag::eIMPACT | PxHitFlag::eDISTANCE | PxHitFlag::eUV, 1, &px, false);
    // A hit at distance 0, which PhysX reports when the ray starts inside a solid shape, counts as
    // a miss. The hit record is left untouched whenever the result is false.
    if (count != 1 || !(px.distance > 0.0f))
        return false;
    px.shape = m_Shape;
    hit.point = FromPx(px.position);
    hit.normal = FromPx(px.normal);
    hit.distance = px.distance;
    // The kit's face index is translated to the source mesh's triangle, which may be numbered
    // differently.
    hit.faceID = SourceTriangleIndex(m_Shape, px.faceIndex);
    hit.u = px.u;
    hit.v = px.v;
    hit.collider = this;
    return true;
}

// ---- Stored form ----

template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material");
    if (SupportsTrigger())
        transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Collider)

void RegisterClass_Collider()
{
    RegisterInitializeClassCallback(Collider::kClassID, &Collider::RegisterClass, &Collider::InitializeClass, nullptr,
                                    nullptr);
}
