/*
 * Moves a capsule-shaped character with PhysX's controller module instead of a simulated body. A
 * single controller manager must exist before Create can make a controller, and the first shape of
 * the controller's actor serves as the collider's shape. Move is the centre: it runs the kit's
 * move with filters that decide what blocks, sends the hits that gHitReport collected meanwhile,
 * then writes the new position to the transform. SimpleMove and root motion add gravity and end in
 * Move. Property setters and transform changes update the controller in place or rebuild it.
 */
#include "Runtime/Dynamics/CharacterController.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(CharacterController, false)

using namespace physx;

namespace CharacterControllerDetail
{
namespace
{
// Floor for the world radius and cylinder height, so that a zero scale still gives positive
// values.
constexpr float kMinimumExtent = 1e-5f;
constexpr int kCollisionBelow = PxControllerCollisionFlag::eCOLLISION_DOWN;

// Belongs to the scene it was created from. It is null until CreateControllerManager finds a
// scene, and null again after the clean-up.
PxControllerManager* gControllerManager = nullptr;
// Shared by the controllers made in Create, so Move has to take the recorded hits out before any
// handler can start another move.
ControllerHitReport gHitReport;
ControllerFilterCallback gControllerFilter;

// PhysX keeps controller positions in doubles by default, so this narrowing loses precision far
// from the origin.
Vector3f ToVector(const PxExtendedVec3& v)
{
    return Vector3f(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}
Vector3f ToVector(const PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
PxExtendedVec3 ToExtended(const Vector3f& v)
{
    return PxExtendedVec3(v.x, v.y, v.z);
}

// Create stores the component as the controller's user data, so the cast gives back the pointer
// that went in.
CharacterController* ControllerComponent(const PxController& controller)
{
    return static_cast<CharacterController*>(controller.getUserData());
}

// getShapes writes at most one pointer here, and the result stays null for an actor without
// shapes.
PxShape* FirstShape(const PxController& controller)
{
    PxShape* shape = nullptr;
    controller.getActor()->getShapes(&shape, 1);
    return shape;
}

// The low 8 bits of word0 hold the layer, so 0x0305 means layer 5. Without a manager no pair is
// ignored.
bool LayersIgnored(PxU32 word0a, PxU32 word0b, const PhysicsManager* manager = GetPhysicsManagerPtr())
{
    return manager != nullptr && manager->GetIgnoreCollision(static_cast<int>(word0a & 0xFF),
                                                             static_cast<int>(word0b & 0xFF));
}

// A collider's pointer is split over word1 and word3. Both directions are tested because either
// collider may hold the ignore entry, and a null pointer on either side means the pair is not
// ignored.
bool CollidersIgnoreEachOther(const PxFilterData& a, const PxFilterData& b)
{
    const Collider* first = Collider::WordsToPointer(a.word1, a.word3);
    const Collider* second = Collider::WordsToPointer(b.word1, b.word3);
    return first != nullptr && second != nullptr &&
           (first->ShouldIgnoreCollision(second) || second->ShouldIgnoreCollision(first));
}

// The payload arrives as an integer. Reading it as RootMotionData relies on InitializeClass
// registering this function for kAnimatorMoveBuiltin.
void ControllerAnimatorMove(void* receiver, int, MessageData& data)
{
    static_cast<CharacterController*>(receiver)->ApplyRootMotionBuiltin(reinterpret_cast<RootMotionData*>(data.data));
}

// The bit belongs to the class as a whole and not to one component, so whoever turns it off has to
// turn it back on at once.
void SetControllerTransformMessage(bool enabled)
{
    Orvane::GameObject::GetMessageHandler().SetMessageCallbackBit(CharacterController::kClassID,
                                                                  kTransformChanged.messageID, enabled);
}
} // namespace
} // namespace CharacterControllerDetail
using namespace CharacterControllerDetail;

// ---- The process-wide objects ----

void CreateControllerManager()
{
    // Does nothing if a manager exists or there is no scene, so it may be called repeatedly.
    if (gControllerManager == nullptr && GetDynamicsScene() != nullptr)
        gControllerManager = PxCreateControllerManager(*GetDynamicsScene());
}

// Replaces the manager with one for the present scene. If none was made before, none is made here,
// and without a scene the pointer stays null.
void UpdateControllerManager()
{
    if (gControllerManager == nullptr)
        return;
    gControllerManager->release();
    gControllerManager = nullptr;
    CreateControllerManager();
}

void CleanupControllerManager()
{
    if (gControllerManager != nullptr)
        gControllerManager->release();
    gControllerManager = nullptr;
}

PxControllerManager* GetControllerManager()
{
    return gControllerManager;
}

void ControllerHitReport::onHit(const PxControllerHit& hit, Collider* collider)
{
    CharacterController* self = ControllerComponent(*hit.controller);
    // Hits are dropped at once if the character's object has no handler for them, which spares the
    // recording and the later script objects.
    if (self == nullptr || self->GetGameObjectPtr() == nullptr ||
        !self->GetGameObject().WillHandleMessage(kControllerColliderHit))
        return;
    // The hit is only recorded, because this runs inside the kit's move and a handler could
    // rebuild or release the controller in use. Move sends the records once the kit has returned.
    m_RecordedHits.push_back(RecordedControllerColliderHit{collider, ToVector(hit.worldPos), ToVector(hit.worldNormal),
                                                           ToVector(hit.dir), hit.length});
}

// Script handlers get a filled-in copy that refers to the controller and collider through their
// script wrappers. A null hit gives null.
MonoObject* ConvertControllerHitToMono(const ControllerColliderHit* hit)
{
    if (hit == nullptr)
        return nullptr;
    const auto toScript = [](const Vector3f& v) { return OrvaneEngine::Layout::Vector3{v.x, v.y, v.z}; };
    ScriptRef<OrvaneEngine::ControllerColliderHit> result = Scripting::New<OrvaneEngine::ControllerColliderHit>();
    result->m_Controller = ScriptRef<MonoObject>(Scripting::ScriptingWrapperFor(hit->controller));
    result->m_Collider = ScriptRef<MonoObject>(Scripting::ScriptingWrapperFor(hit->collider));
    result->m_Point = toScript(hit->point);
    result->m_Normal = toScript(hit->normal);
    result->m_MoveDirection = toScript(hit->moveDirection);
    result->m_MoveLength = hit->moveLength;
    result->set_push(hit->push);
    return mono_orvane_object_register_new(result.Get());
}

void ControllerHitReport::onShapeHit(const PxControllerShapeHit& hit)
{
    // A shape hit finds its collider through the shape's user data. A controller hit passes the
    // other character itself, which is a Collider by inheritance. The recorded collider can be
    // null in both cases.
    onHit(hit, hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr);
}

void ControllerHitReport::onControllerHit(const PxControllersHit& hit)
{
    onHit(hit, hit.other != nullptr ? ControllerComponent(*hit.other) : nullptr);
}

// Returning true lets the two characters block each other; false lets them pass through.
bool ControllerFilterCallback::filter(const PxController& a, const PxController& b)
{
    const CharacterController* first = ControllerComponent(a);
    const CharacterController* second = ControllerComponent(b);
    // The layers of the objects are asked first and those in the shapes' filter words later, so
    // either can rule the pair out.
    if (first != nullptr && second != nullptr &&
        LayersIgnored(first->GetGameObject().GetLayer(), second->GetGameObject().GetLayer()))
        return false;
    PxShape* shapeA = FirstShape(a);
    PxShape* shapeB = FirstShape(b);
    // With no shape to read filter words from, nothing more can exclude the pair, so it collides.
    if (shapeA == nullptr || shapeB == nullptr)
        return true;
    const PxFilterData dataA = shapeA->getQueryFilterData(), dataB = shapeB->getQueryFilterData();
    return !LayersIgnored(dataA.word0, dataB.word0) && !CollidersIgnoreEachOther(dataA, dataB);
}

// Each link may be missing: the shape, its collider, the object or the transform. What follows a
// missing link stays null, and PreFilterByRules tests for that. The layer fields keep their
// defaults here, since only BeginMove fills them.
ControllerContactFilter::CharacterSide ControllerContactFilter::TakeCharacterSide() const
{
    CharacterSide side;
    side.manager = GetPhysicsManagerPtr();
    const Collider* self = m_Shape != nullptr ? static_cast<const Collider*>(m_Shape->userData) : nullptr;
    side.object = self != nullptr ? self->GetGameObjectPtr() : nullptr;
    side.transform = side.object != nullptr ? side.object->QueryComponentTransform() : nullptr;
    return side;
}

// Reads once per move what would otherwise be read for each candidate shape. The snapshot holds
// only while components, children and ignore lists stay the same, so it must be dropped with
// EndMove before message handlers run.
void ControllerContactFilter::BeginMove()
{
    m_Move = TakeCharacterSide();
    // A missing shape gives -1, which fails the range test below and leaves the layer fields at
    // their defaults.
    const int layer = m_Shape != nullptr ? static_cast<int>(m_Shape->getQueryFilterData().word0 & 0xFFu) : -1;
    if (m_Move.manager != nullptr && layer >= 0 && layer < PhysicsManager::kLayerCount)
    {
        m_Move.layer = layer;
        // This is one row of the layer matrix, in which bit n is set if layer n collides with the
        // character's. A row of 5 (binary 101) collides with layers 0 and 2 among the lowest
        // three.
        m_Move.collides = m_Move.manager->GetLayerCollisionMatrix()[static_cast<size_t>(layer)];
        const Collider* self = static_cast<const Collider*>(m_Shape->userData);
        // The layer alone can decide only if no other rule could apply: the collider still owns
        // this shape, no ignore lists are in play and no child could carry a collider that is part
        // of the character.
        bool layerOnly = self != nullptr && self->GetShape() == m_Shape && m_Move.object != nullptr &&
                         self->GetIgnoredColliders().empty() && !Collider::OthersHoldIgnoreLists(self) &&
                         (m_Move.transform == nullptr || m_Move.transform->GetChildrenCount() == 0);
        // A second collider on the same object has to be passed through whatever its layer, so
        // finding one rules out the shortcut.
        if (layerOnly)
            for (const Orvane::GameObject::ComponentPair& pair : m_Move.object->GetComponentContainer())
                if (pair.GetComponentPtr() != self &&
                    Object::IsDerivedFromClassID(pair.GetClassID(), Collider::kClassID))
                    layerOnly = false;
        // preFilter compares these words with word1 and word3 of the query, to be sure that the
        // query comes from this character.
        if (layerOnly)
            self->SelfPointerToWords(m_Move.low, m_Move.high);
        m_Move.layerOnly = layerOnly;
    }
    m_InMove = true;
}

void ControllerContactFilter::EndMove()
{
    // From here on, PreFilterByRules reads the character's side afresh on each call.
    m_Move = CharacterSide();
    m_InMove = false;
}

PxQueryHitType::Enum ControllerContactFilter::preFilter(const PxFilterData& filterData, const PxShape* shape,
                                                        const PxRigidActor*, PxHitFlags&)
{
    // The sweep starts inside the character's own capsule, which would otherwise get in the way of
    // its moves.
    if (shape == m_Shape)
        return PxQueryHitType::eNONE;
    if (shape == nullptr)
        return PxQueryHitType::eBLOCK;
    const int ownLayer = static_cast<int>(filterData.word0 & 0xFFu);
    if (m_Move.layerOnly && ownLayer == m_Move.layer && filterData.word1 == m_Move.low &&
        filterData.word3 == m_Move.high)
    {
        // The usual move: only the layer matrix can answer none (see `CharacterSide::layerOnly`).
        const uint32_t otherLayer = shape->getQueryFilterData().word0 & 0xFFu;
        // With collides = 5, a candidate on layer 1 gives 5 & 2 = 0 and is passed through, while
        // layer 2 gives 5 & 4 = 4 and blocks. A layer beyond the matrix goes on to the full rules.
        if (otherLayer < PhysicsManager::kLayerCount)
            return (m_Move.collides & (1u << otherLayer)) == 0 ? PxQueryHitType::eNONE : PxQueryHitType::eBLOCK;
    }
    return PreFilterByRules(filterData, shape);
}

// Kept out of line so that the layer-only answer above needs no frame of its own.
[[gnu::noinline]] PxQueryHitType::Enum ControllerContactFilter::PreFilterByRules(const PxFilterData& filterData,
                                                                               const PxShape* shape) const
{
    const int ownLayer = static_cast<int>(filterData.word0 & 0xFFu);
    const CharacterSide side = m_InMove ? m_Move : TakeCharacterSide();
    const PxFilterData other = shape->getQueryFilterData();
    const int otherLayer = static_cast<int>(other.word0 & 0xFFu);
    // The saved row counts only if it belongs to the layer that is asking; otherwise the manager
    // is consulted.
    if (ownLayer == side.layer && otherLayer < PhysicsManager::kLayerCount
            ? (side.collides & (1u << otherLayer)) == 0
            : LayersIgnored(filterData.word0, other.word0, side.manager))
        return PxQueryHitType::eNONE;
    // The candidate collider is seldom in the cache, and reading it was most of a move's filter
    // time: the tests below answer from the character's side alone while they can.
    const Collider* collider = Collider::WordsToPointer(other.word1, other.word3);
    // Ignoring works in both directions, but the candidate's own list is read only if
    // OthersHoldIgnoreLists gives a reason to.
    const Collider* querying = Collider::WordsToPointer(filterData.word1, filterData.word3);
    if (collider != nullptr && querying != nullptr &&
        (querying->ShouldIgnoreCollision(collider) ||
         (Collider::OthersHoldIgnoreLists(querying) && collider->ShouldIgnoreCollision(querying))))
        return PxQueryHitType::eNONE;
    // Colliders on the character's own object or below it are part of the character.
    if (collider != nullptr && side.object != nullptr)
    {
        // On the character's object: one of its components.
        for (const Orvane::GameObject::ComponentPair& pair : side.object->GetComponentContainer())
            if (pair.GetComponentPtr() == collider)
                return PxQueryHitType::eNONE;
        // Nothing hangs below the character's object (the usual case): no other object is part of
        // it, and the candidate's own object and hierarchy need not be read.
        if (side.transform == nullptr || side.transform->GetChildrenCount() == 0 ||
            collider->GetGameObjectPtr() == nullptr)
            return PxQueryHitType::eBLOCK;
        // Climbs from the candidate towards the root. Meeting the character's transform on the way
        // means the candidate is on its object or below it.
        for (const Transform* at = &collider->GetGameObject().GetComponentTransform(); at != nullptr;
             at = at->GetParent())
            if (at == side.transform)
                return PxQueryHitType::eNONE;
    }
    return PxQueryHitType::eBLOCK;
}

// Move sets ePREFILTER without ePOSTFILTER, so its answers come from preFilter. The callback
// interface still requires this method.
PxQueryHitType::Enum ControllerContactFilter::postFilter(const PxFilterData&, const PxQueryHit&)
{
    return PxQueryHitType::eBLOCK;
}

// ---- The component ----

CharacterController::CharacterController(MemLabelIdentifier label, ObjectCreationMode mode)
    : Collider(label, mode), m_MinMoveDistance(0.001f), m_SkinWidth(0.08f), m_SlopeLimit(45.0f), m_StepOffset(0.3f),
      m_Height(2.0f), m_Radius(0.3f), m_Center(0.0f, 0.0f, 0.0f)
{
}

CharacterController::~CharacterController()
{
    // Before the base's clean-up, which would free the controller's actor under it.
    CharacterController::Cleanup();
}

void CharacterController::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kAnimatorMoveBuiltin, &ControllerAnimatorMove,
                                               kAnimatorMoveBuiltin.parameterClassId);
}

void CharacterController::MainThreadCleanup()
{
    // Cleanup releases the controller and clears m_Shape, so the base finds no shape left to deal
    // with.
    CharacterController::Cleanup();
    Super::MainThreadCleanup();
}

void CharacterController::Reset()
{
    Super::Reset();
    // These are the constructor's defaults, written straight to the fields without the setters
    // that would pass them to a controller.
    m_MinMoveDistance = 0.001f;
    m_SkinWidth = 0.08f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void CharacterController::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
    {
        // Centre plus extent is the upper corner measured from the object's origin, so the capsule
        // is sized to reach that corner with m_Center left alone. Bounds centred on the origin
        // with extent (0.4, 1, 0.3) give radius 0.4 and height 2.
        const Vector3f top = bounds.GetCenter() + bounds.GetExtent();
        SetRadius(std::max(top.x, top.z));
        SetHeight(2.0f * top.y);
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(2.0f);
    }
}

void CharacterController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Rebuilds the controller from the loaded fields; an inactive object gets none here.
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
        Create(nullptr);
    Super::AwakeFromLoad(mode);
}

std::pair<float, float> CharacterController::GetGlobalExtents() const
{
    const Vector3f lossy = GetGameObject().GetComponentTransform().GetWorldScaleLossy();
    // The capsule stands upright, so Y scales the height and the larger of X and Z scales the
    // radius. Height 2 and radius 0.3 at scale (1, 2, 3) give height 4, radius 0.9 and a cylinder
    // of 4 - 1.8 = 2.2. The second result leaves out the caps, as PhysX expects for a capsule
    // controller.
    const float height = std::max(std::fabs(m_Height * lossy.y), kMinimumExtent);
    const float radius = m_Radius * std::max(std::fabs(lossy.x), std::fabs(lossy.z));
    return {std::max(radius, kMinimumExtent), std::max(height - 2.0f * radius, kMinimumExtent)};
}

// Create calls this after a failure to say what caused it. True means that no property explains
// the failure, and Create then reports an error of its own.
bool CharacterController::ArePropertiesValidExplainErrors()
{
    bool reported = false;
    const int id = GetInstanceID();
    if (m_SlopeLimit > 90.0f)
    {
        ErrorStringObject("Slope Limit must be smaller than 90 degrees.", id);
        reported = true;
    }
    if (m_SlopeLimit < 0.0f)
    {
        DebugStringToFile("Slope Limit should be positive or zero, clamping to zero.", 0, "", __LINE__,
                          kLogModeScriptWarning, id);
        reported = true;
    }
    // Written as a negated comparison so that NaN is reported as well.
    if (!(m_SkinWidth > 0.0f))
    {
        ErrorStringObject("Skin Width must be positive.", id);
        reported = true;
    }
    if (!(m_StepOffset > 0.0f))
    {
        ErrorStringObject("Step Offset must be positive.", id);
        reported = true;
    }
    const auto [radius, height] = GetGlobalExtents();
    // The limit is the full standing height, cylinder plus two caps: a cylinder of 1.4 with radius
    // 0.3 allows a step of up to 2.
    if (m_StepOffset > height + 2.0f * radius)
    {
        ErrorStringObject(Format("Step Offset must be less or equal to %g + %g * 2", height, radius).c_str(), id);
        reported = true;
    }
    return !reported;
}

bool CharacterController::PlacementFinite() const
{
    const Transform& transform = GetGameObject().GetComponentTransform();
    const Vector3f world = transform.TransformPoint(m_Center);
    const auto [radius, height] = GetGlobalExtents();
    // The offset from the object is tested separately because two finite floats can differ by more
    // than a float holds: 3e38 - (-3e38) is infinite.
    return IsFinite(world) && IsFinite(world - transform.GetPosition()) && std::isfinite(radius) &&
           std::isfinite(height);
}

// True means that the error has been reported and the caller must stop.
bool CharacterController::RefusePlacement() const
{
    if (PlacementFinite())
        return false;
    ErrorStringObject(Format("The placement of the character controller %s is past the float range (its object "
                             "placed or scaled too far); the controller keeps its last placement",
                             GetSceneHierarchyPathDescriptive(const_cast<CharacterController*>(this)).c_str())
                          .c_str(),
                      GetInstanceID());
    return true;
}

void CharacterController::Create(const Rigidbody*)
{
    // A controller made earlier keeps its last placement; none is made at one the kit cannot take.
    if (RefusePlacement())
        return;
    PxCapsuleControllerDesc desc;
    const Transform& transform = GetGameObject().GetComponentTransform();
    desc.position = ToExtended(transform.TransformPoint(m_Center));
    // PhysX takes the cosine of the steepest walkable angle, so 45 degrees becomes about 0.707 and
    // 0 degrees becomes 1. An angle of 100 has a negative cosine, which the kit would refuse, and
    // is raised to 0.
    desc.slopeLimit = std::max(0.0f, std::cos(m_SlopeLimit / 360.0f * 2.0f * 3.14159265358979f));
    desc.contactOffset = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    const auto [radius, height] = GetGlobalExtents();
    desc.radius = radius;
    desc.height = height;
    desc.material = GetDefaultPxMaterial();
    desc.reportCallback = &gHitReport;
    desc.registerDeletionListener = true;
    desc.userData = this;
    // Constrained climbing keeps the rounded bottom of the capsule from carrying it much higher
    // than the step offset.
    desc.climbingMode = PxCapsuleClimbingMode::eCONSTRAINED;
    // The old controller goes only after the placement has been accepted, and before a new one is
    // made, so the component does not hold two. If the description is refused below, the component
    // is left without a controller.
    Cleanup();
    if (!desc.isValid() || gControllerManager == nullptr)
    {
        if (ArePropertiesValidExplainErrors())
            ErrorStringObject("Uncaught error", GetInstanceID());
        return;
    }
    m_Controller = gControllerManager->createController(desc);
    if (m_Controller == nullptr)
        return;
    // The controller brings its own actor and shape. The user data set here is what onShapeHit and
    // TakeCharacterSide read to get from the shape back to this component.
    m_Shape = FirstShape(*m_Controller);
    m_Shape->userData = this;
    SetupLayer();
    // m_DetectCollisions outlives the controller, so the choice has to be applied again to each
    // new shape.
    SetDisableCollision(!m_DetectCollisions);
    m_ContactFilter.m_Shape = m_Shape;
}

// Releasing the controller frees its actor and shape too, so the shape must not be released
// separately and both pointers to it are cleared. Without a controller this only clears pointers.
void CharacterController::Cleanup()
{
    if (m_Controller != nullptr)
        m_Controller->release();
    m_Controller = nullptr;
    m_Shape = nullptr;
    m_ContactFilter.m_Shape = nullptr;
}

void CharacterController::Resize()
{
    if (m_Controller == nullptr || RefusePlacement())
        return;
    const auto [radius, height] = GetGlobalExtents();
    auto* capsule = static_cast<PxCapsuleController*>(m_Controller);
    // Both setters leave the centre of the capsule in place, so a height increase of 1 goes half
    // upwards and half downwards.
    capsule->setRadius(radius);
    capsule->setHeight(height);
}

void CharacterController::ScaleChanged()
{
    Resize();
}

void CharacterController::TransformChanged(int changeMask)
{
    // Bit 1 of the mask leads to a new position and bit 8 to a new size; a mask of 9 does both,
    // size first. A mask with neither changes nothing here. The placement is checked up front only
    // if a position is about to be set.
    if (m_Controller == nullptr || ((changeMask & 1) != 0 && RefusePlacement()))
        return;
    if ((changeMask & 8) != 0)
        Resize();
    if ((changeMask & 1) != 0)
    {
        m_Controller->setPosition(ToExtended(GetGameObject().GetComponentTransform().TransformPoint(m_Center)));
        // Being placed from outside ends a fall, so the speed built up earlier is not carried
        // over. Move keeps its own transform write from arriving here.
        m_VerticalSpeed = 0.0f;
    }
}

AABB CharacterController::GetBounds()
{
    // Create and Cleanup set and clear m_Shape together with m_Controller, so a shape means that
    // the controller can be used below.
    if (m_Shape == nullptr)
        return Super::GetBounds();
    if (!PlacementFinite())
    {
        // The last placement the kit was given.
        const auto* capsule = static_cast<const PxCapsuleController*>(m_Controller);
        const float radius = capsule->getRadius();
        return AABB(ToVector(capsule->getPosition()), Vector3f(radius, radius + capsule->getHeight() * 0.5f, radius));
    }
    const auto [radius, height] = GetGlobalExtents();
    // Half the height is half the cylinder plus one cap: radius 0.3 and cylinder 1.4 give 0.3 +
    // 0.7 = 1. The object's rotation plays no part, as the capsule stays upright.
    return AABB(GetGameObject().GetComponentTransform().TransformPoint(m_Center),
                Vector3f(radius, radius + height * 0.5f, radius));
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        ErrorStringObject("A Character Controller cannot be a trigger.", GetInstanceID());
    // The base is told false whatever was asked for, so a request for a trigger ends in an error
    // and a solid collider.
    Super::SetIsTrigger(false);
}

bool CharacterController::RefuseMotion(const Vector3f& value, const char* what) const
{
    return RefuseNonFinite(std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z), what);
}

int CharacterController::Move(const Vector3f& motion)
{
    // A refused move returns 0, the same as a move that touched nothing, and leaves the flags and
    // velocity of the last move as they were.
    if (m_Controller == nullptr || RefuseMotion(motion, "The motion") || RefusePlacement())
        return 0;
    const Vector3f before = ToVector(m_Controller->getPosition());
    // The controller caches nearby geometry between moves; dropping the cache makes this move see
    // the scene as it is now.
    m_Controller->invalidateCache();
    // The query carries the character's own filter words, by which preFilter recognises its layer
    // and collider.
    const PxFilterData filterData = m_Shape->getQueryFilterData();
    PxControllerFilters filters(&filterData, &m_ContactFilter, &gControllerFilter);
    // Without ePREFILTER the kit would not consult m_ContactFilter while it looks for obstacles.
    filters.mFilterFlags = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::ePREFILTER;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const double now = manager != nullptr ? manager->GetPhysicsTime() : 0.0;
    // The first move has no earlier time to count from and passes 0. Moves at 1.00 and 1.02 give
    // 0.02, and a second move at the same physics time gives 0.
    const double elapsed = m_LastMoveTime > 0.0 ? now - m_LastMoveTime : 0.0;
    m_LastMoveTime = now;
    m_ContactFilter.BeginMove();
    const int flags = m_Controller->move(PxVec3(motion.x, motion.y, motion.z), m_MinMoveDistance,
                                         static_cast<float>(elapsed), filters);
    m_ContactFilter.EndMove();

    // Handlers may ask for this component or its object to be destroyed while the loop still uses
    // both, so immediate destruction is held off. The earlier value is put back on both ways out,
    // because a handler's own move can nest inside this one.
    const bool previous = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    // A move made by a handler records into a vector of its own.
    std::vector<ControllerHitReport::RecordedControllerColliderHit> hits = std::move(gHitReport.m_RecordedHits);
    // A moved-from vector is valid but not guaranteed to be empty, so it is cleared explicitly.
    gHitReport.m_RecordedHits.clear();
    for (const auto& record : hits)
    {
        ControllerColliderHit hit;
        hit.controller = this;
        hit.collider = record.collider;
        hit.point = record.point;
        hit.normal = record.normal;
        hit.moveDirection = record.moveDirection;
        hit.moveLength = record.moveLength;
        // Engine handlers read the hit itself, scripts its script form.
        const ScriptRef<MonoObject> script(ConvertControllerHitToMono(&hit));
        MessageData data;
        data.type = MessageIdentifier::kScriptObject;
        // The payload points to a local that lives for one pass of the loop, so a handler must not
        // keep it.
        data.data = reinterpret_cast<intptr_t>(&hit);
        data.scriptingObjectData = script.Get();
        GetGameObject().SendMessageAny(kControllerColliderHit, data);
        // A handler may have led to Cleanup. The remaining hits are then dropped, and no position
        // is read from a controller that is gone.
        if (m_Controller == nullptr)
        {
            SetDisableImmediateDestruction(previous);
            return flags;
        }
    }
    SetDisableImmediateDestruction(previous);

    m_LastCollisionFlags = flags;
    // Ground contact ends a fall, but an upward speed is kept so that a rise is not cut short
    // while the feet still touch.
    if ((flags & kCollisionBelow) != 0 && m_VerticalSpeed < 0.0f)
        m_VerticalSpeed = 0.0f;
    const Vector3f after = ToVector(m_Controller->getPosition());
    // The velocity comes from the distance really covered and not from the motion asked for, so a
    // character held by a wall reads about zero. A shift of 0.1 at an inverse delta time of 50
    // gives 5.
    m_Velocity = (after - before) * GetTimeManager().GetInvDeltaTime();
    // The transform write would otherwise come back as TransformChanged, which sets the
    // controller's position again and zeroes m_VerticalSpeed, so falling would not speed up.
    SetControllerTransformMessage(false);
    // The controller's position is the centre of the capsule, so the object is placed such that
    // m_Center lands on it.
    GetGameObject().GetComponentTransform().SetPositionWithLocalOffset(after, m_Center);
    SetControllerTransformMessage(true);
    return flags;
}

bool CharacterController::SimpleMove(const Vector3f& speed)
{
    if (RefuseMotion(speed, "The speed"))
        return IsGrounded();
    const float dt = GetTimeManager().GetDeltaTime();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // Gravity builds up from call to call: -9.81 over 0.02 seconds adds about -0.196. Without a
    // manager nothing is added.
    m_VerticalSpeed += (manager != nullptr ? manager->GetGravity().y : 0.0f) * dt;
    Vector3f velocity;
    // Only X and Z of the given speed are used. On the ground they take effect and are remembered;
    // in the air the remembered ones go on, so the caller cannot steer until landing.
    if (IsGrounded())
    {
        velocity = Vector3f(speed.x, m_VerticalSpeed, speed.z);
        m_LastSimpleVelocity = velocity;
    }
    else
        velocity = Vector3f(m_LastSimpleVelocity.x, m_VerticalSpeed, m_LastSimpleVelocity.z);
    Move(velocity * dt);
    // Asked again because the move may have changed the ground contact.
    return IsGrounded();
}

void CharacterController::ApplyRootMotionBuiltin(RootMotionData* rootMotion)
{
    if (rootMotion == nullptr || !GetEnabled())
        return;
    const float dt = GetTimeManager().GetDeltaTime();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    m_VerticalSpeed += (manager != nullptr ? manager->GetGravity().y : 0.0f) * dt;
    const float weight = std::clamp(rootMotion->gravityWeight, 0.0f, 1.0f);
    Vector3f motion = rootMotion->deltaPosition;
    // Weight 1 leaves the vertical motion to gravity and weight 0 leaves it to the animation. With
    // a vertical speed of -2, dt 0.02, weight 0.25 and an animated rise of 0.1, the result is
    // -0.01 + 0.075 = 0.065.
    motion.y = m_VerticalSpeed * dt * weight + rootMotion->deltaPosition.y * (1.0f - weight);
    Move(motion);
    GetGameObject().GetComponentTransform().SetRotation(rootMotion->targetRotation);
    // Marks the root motion as handled here, whatever Move returned.
    rootMotion->didApply = true;
}

void CharacterController::SetSlopeLimit(float limit)
{
    if (RefuseNonFinite(std::isfinite(limit), "The slope limit"))
        return;
    m_SlopeLimit = limit;
    // The rebuild lets Create turn the angle into a cosine. If there is no controller, none is
    // made, and the next Create picks up the field.
    if (m_Controller != nullptr)
        Create(nullptr);
}

void CharacterController::SetStepOffset(float offset)
{
    if (RefuseNonFinite(std::isfinite(offset), "The step offset"))
        return;
    // A finite step outside the bounds is reported and pulled to the nearest one, whereas a
    // non-finite one leaves the field alone. With height 2, a step of 5 becomes 2 and -1 becomes
    // 0.
    if (offset < 0.0f)
    {
        ErrorStringObject("Step offset can't be negative", GetInstanceID());
        offset = 0.0f;
    }
    if (offset > m_Height)
    {
        ErrorStringObject("Step offset can't be greater than the height of the character controller",
                          GetInstanceID());
        offset = m_Height;
    }
    m_StepOffset = offset;
    if (m_Controller != nullptr)
        m_Controller->setStepOffset(offset);
}

void CharacterController::SetSkinWidth(float width)
{
    if (RefuseNonFinite(std::isfinite(width), "The skin width"))
        return;
    if (width < 0.0f)
    {
        ErrorStringObject("Skin width can't be negative", GetInstanceID());
        width = 0.0f;
    }
    m_SkinWidth = width;
    // The contact offset can be changed on a live controller, so no rebuild is needed.
    if (m_Controller != nullptr)
        m_Controller->setContactOffset(width);
}

// Move reads this field on each call, so nothing has to be passed to the controller.
void CharacterController::SetMinMoveDistance(float distance)
{
    if (!RefuseNonFinite(std::isfinite(distance), "The minimum move distance"))
        m_MinMoveDistance = distance;
}

void CharacterController::SetCenter(const Vector3f& center)
{
    if (RefuseMotion(center, "The center"))
        return;
    m_Center = center;
    // The centre decides where the controller stands, and Create works that position out again.
    if (m_Controller != nullptr)
        Create(nullptr);
}

void CharacterController::SetRadius(float radius)
{
    if (RefuseNonFinite(std::isfinite(radius), "The radius"))
        return;
    m_Radius = radius;
    // Without a controller Resize does nothing, and the next Create uses the new radius.
    Resize();
}

void CharacterController::SetHeight(float height)
{
    if (RefuseNonFinite(std::isfinite(height), "The height"))
        return;
    m_Height = height;
    Resize();
}

void CharacterController::SetDetectCollisions(bool detect)
{
    m_DetectCollisions = detect;
    if (m_Controller != nullptr && m_Shape != nullptr)
        SetDisableCollision(!detect);
}

template<class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit");
    transfer.Transfer(m_StepOffset, "m_StepOffset");
    transfer.Transfer(m_SkinWidth, "m_SkinWidth");
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center");
    if (TransferFunction::IsReading())
    {
        // Version 1 data has its slope limit capped: 60 becomes 45 and 30 stays. A NaN passes
        // through std::min in this argument order and is caught by the checks that follow.
        if (transfer.IsOldVersion(1))
            m_SlopeLimit = std::min(m_SlopeLimit, 45.0f);
        // Stored bytes bring no non-finite value to the kit.
        if (!std::isfinite(m_Height))
            m_Height = 2.0f;
        // The fallbacks are the constructor's defaults, and each field is repaired on its own, so
        // one bad value does not cost the others.
        if (!std::isfinite(m_Radius))
            m_Radius = 0.3f;
        if (!std::isfinite(m_SlopeLimit))
            m_SlopeLimit = 45.0f;
        if (!std::isfinite(m_StepOffset))
            m_StepOffset = 0.3f;
        if (!std::isfinite(m_SkinWidth))
            m_SkinWidth = 0.08f;
        if (!std::isfinite(m_MinMoveDistance))
            m_MinMoveDistance = 0.001f;
        if (!IsFinite(m_Center))
            m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(CharacterController)

void RegisterClass_CharacterController()
{
    RegisterInitializeClassCallback(CharacterController::kClassID, &CharacterController::RegisterClass,
                                    &CharacterController::InitializeClass, nullptr, nullptr);
}
