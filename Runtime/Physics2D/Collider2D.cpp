/*
 * Ties a collider component to Box2D fixtures on its own rigid body, the nearest usable
 * ancestor's, or the ground body. A derived CreateInternal asks CalculateColliderTransformation
 * for the body and the matrix into its space, builds shapes and passes them to FinalizeCreate,
 * which fills m_Fixtures and the parallel m_FixtureMasses. Changes of shape, trigger state or
 * owner go through RecreateCollider, which runs Cleanup before building again. All fixtures of a
 * collider sit on one body, so the first one stands for that body throughout. Box2D forbids
 * creating or destroying fixtures while the world is stepping.
 */
#include "Runtime/Physics2D/Collider2D.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Utilities/LogAssert.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(Collider2D)

namespace
{
void Collider2DTransformChanged(void* receiver, int, MessageData& data)
{
    // The receiver arrives as a void pointer to Object, so it is cast to Object first and then
    // down to the collider.
    static_cast<Collider2D*>(static_cast<Object*>(receiver))->TransformChanged(static_cast<int>(data.data));
}

void Collider2DLayerChanged(void* receiver, int, MessageData&)
{
    static_cast<Collider2D*>(static_cast<Object*>(receiver))->RecalculateContacts();
}

void Collider2DDidAddComponent(void* receiver, int, MessageData& data)
{
    auto* component = reinterpret_cast<Object*>(data.data);
    // Other kinds of component fail the cast and are ignored. A newly added effector replaces the
    // one remembered before.
    if (auto* effector = dynamic_object_cast<Effector2D>(component))
        static_cast<Collider2D*>(static_cast<Object*>(receiver))->SetEffector(effector);
}

void Collider2DDidRemoveComponent(void* receiver, int, MessageData& data)
{
    auto* collider = static_cast<Collider2D*>(static_cast<Object*>(receiver));
    if (collider->GetEffector() != nullptr && dynamic_object_cast<Effector2D>(reinterpret_cast<Object*>(data.data)))
        collider->SetEffector(nullptr);
}

// The rigid body a Box2D body belongs to (none for the ground body).
Rigidbody2D* OwnerOf(const b2Body& body)
{
    return static_cast<Rigidbody2D*>(Box2DCompat::GetUserData(body));
}

// The rigid body of exactly class 50 on the game object, if it may carry fixtures.
Rigidbody2D* UsableRigidbody(const Orvane::GameObject& gameObject, const Rigidbody2D* ignoredBody)
{
    auto* body = static_cast<Rigidbody2D*>(gameObject.QueryComponentExactTypeImplementation(Rigidbody2D::kClassID));
    // ignoredBody is treated as absent, so a collider can be built as if that rigid body were
    // already gone. A component without a Box2D body cannot take fixtures and is passed over too.
    if (body == nullptr || body == ignoredBody || !body->GetGameObject().IsActive() || body->GetBody() == nullptr)
        return nullptr;
    return body;
}

Matrix4x4f ZRotationInverse(float angle)
{
    // The inverse of a rotation is its transpose, hence the minus sign on the lower sine. At 90
    // degrees it takes (0, 1) back to (1, 0).
    Matrix4x4f m;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    m(0, 0) = c;
    m(0, 1) = s;
    m(1, 0) = -s;
    m(1, 1) = c;
    return m;
}

Effector2D* FindEffector(const Orvane::GameObject& gameObject)
{
    return static_cast<Effector2D*>(gameObject.QueryComponentImplementation(Effector2D::kClassID));
}

// A sensor fixture a collider destroys itself leaves the world's count.
void ForgetSensorFixture(const b2Fixture& fixture)
{
    // Reads the fixture, so it has to run before DestroyFixture. The count is added in
    // FinalizeCreate and is not taken below zero here.
    if (fixture.IsSensor() && g_Physics2DState != nullptr && g_Physics2DState->m_SensorFixtures > 0)
        --g_Physics2DState->m_SensorFixtures;
}
} // namespace

void RegisterClass_Collider2D()
{
    RegisterInitializeClassCallback(Collider2D::kClassID, &Collider2D::RegisterClass, &Collider2D::InitializeClass,
                                    nullptr, nullptr);
}

Effector2D* Collider2D::GetEffector() const
{
    // An instance ID is kept instead of a pointer and looked up on each call; 0 stands for no
    // effector.
    if (m_EffectorID == 0)
        return nullptr;
    return dynamic_object_cast<Effector2D>(Object::IDToPointer(m_EffectorID));
}

void Collider2D::SetEffector(Effector2D* effector)
{
    m_EffectorID = effector != nullptr ? effector->GetInstanceID() : 0;
}

void Collider2D::InitializeClass()
{
    // These messages are how changes of transform, layer and effector reach a collider;
    // RegisterClass_Collider2D passes this method as a class callback.
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &Collider2DTransformChanged, 100000);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kLayerChanged, &Collider2DLayerChanged, 0);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kDidAddComponent, &Collider2DDidAddComponent, 2);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kDidRemoveComponent, &Collider2DDidRemoveComponent, 2);
}

Collider2D::Collider2D(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Density(1.0f), m_IsTrigger(false), m_UsedByEffector(false), m_Offset(0.0f, 0.0f),
      m_RigidbodyScale(1.0f, 1.0f, 1.0f)
{
}

Collider2D::~Collider2D()
{
    // Deleted without its deactivation (the test tear-down does that): the rigid body may be
    // gone, and its fixtures with it, so the fixtures are destroyed only when their body is
    // still in the world; the pointers are compared, never followed, until it is found.
    if (g_Physics2DState == nullptr)
        return;
    g_Physics2DState->m_Listener.DestroyColliderCollisions(this);
    if (m_Fixtures.empty() || g_Physics2DState->m_World == nullptr || g_Physics2DState->m_World->IsLocked())
        return;
    for (b2Body* body = g_Physics2DState->m_World->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        {
            // Finding the first fixture proves that the body is alive, and the rest are on that
            // same body.
            if (fixture != m_Fixtures[0])
                continue;
            for (b2Fixture* own : m_Fixtures)
            {
                Box2DCompat::ForgetFixture(own, false);
                ForgetSensorFixture(*own);
                body->DestroyFixture(own);
            }
            // The loops must end here: the fixture they stand on has just been destroyed, so
            // stepping to its successor would read freed memory.
            m_Fixtures.clear();
            return;
        }
    }
}

void Collider2D::Reset()
{
    // Fields alone are reset; existing fixtures keep their shape and settings until the next
    // rebuild.
    Super::Reset();
    m_Density = 1.0f;
    m_Material = PPtr<PhysicsMaterial2D>();
    m_IsTrigger = false;
    m_UsedByEffector = false;
    m_Offset = Vector2f(0.0f, 0.0f);
}

void Collider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // The negated test turns NaN into 0 as well as negative values.
    if (!(m_Density >= 0.0f))
        m_Density = 0.0f;
    m_Density = std::min(m_Density, kMaxDensity);
    if (!std::isfinite(m_Offset.x) || !std::isfinite(m_Offset.y))
        m_Offset = Vector2f(0.0f, 0.0f);
}

void Collider2D::StoreOffset(const Vector2f& offset)
{
    // One component that is not finite discards the whole offset. Unlike SetOffset this never
    // rebuilds, which suits loading and SmartReset.
    m_Offset = std::isfinite(offset.x) && std::isfinite(offset.y) ? offset : Vector2f(0.0f, 0.0f);
}

void Collider2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    // In other modes the existing fixtures stay as they are and just the effector is looked up
    // again.
    if (mode == kDefaultAwakeFromLoad || (mode & (kInstantiateOrCreateFromCodeAwakeFromLoad | 16)) != 0)
    {
        RecreateCollider(true, nullptr);
        // A sleeping body is not simulated, so it is woken to react to its new fixtures. Static
        // bodies have no motion to resume.
        if (b2Body* body = GetAttachedBody(); body != nullptr && body->GetType() != b2_staticBody)
        {
            if (Rigidbody2D* owner = OwnerOf(*body))
                owner->SetSleeping(false);
        }
    }
    SetEffector(FindEffector(GetGameObject()));
}

void Collider2D::Deactivate(Orvane::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // The fixtures go first, then the manager drops the collisions recorded for this collider.
    Cleanup(false);
    if (Physics2DManager* manager = GetPhysicsManager2DPtr())
    {
        manager->DestroyColliderCollisions(this);
        // Ignored pairs do not outlive a collider's activation.
        manager->DestroyColliderIgnoreCollisions(this);
    }
}

void Collider2D::AddToManager()
{
    // AwakeFromLoad may have built the fixtures already. FinalizeCreate appends to the list, so
    // building twice would double them.
    if (m_Fixtures.empty())
        CreateInternal(nullptr);
}

void Collider2D::RemoveFromManager()
{
    Cleanup(false);
}

// ---- Which body, and in which space ----

void Collider2D::CalculateColliderTransformation(b2Body*& body, Matrix4x4f& matrix, Rigidbody2D* ignoredBody) const
{
    Transform& transform = GetGameObject().GetComponentTransform();
    // Own body: the fixture space has the object's position and Z rotation removed, since the
    // Box2D body carries those. Scale and any tilt stay in the matrix, because a Box2D transform
    // cannot hold them.
    if (Rigidbody2D* own = UsableRigidbody(GetGameObject(), ignoredBody))
    {
        Matrix4x4f local = transform.GetLocalToWorldMatrix();
        local.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        matrix = ZRotationInverse(ZAngleOf(transform.GetRotation())) * local;
        body = own->GetBody();
        return;
    }
    // The nearest usable ancestor wins; inactive or unready bodies are skipped and the walk
    // continues upwards.
    for (Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        Rigidbody2D* ancestor = UsableRigidbody(parent->GetGameObject(), ignoredBody);
        if (ancestor == nullptr)
            continue;
        Matrix4x4f pose;
        const float angle = ZAngleOf(parent->GetRotation());
        // Inverse of the ancestor's position and Z rotation, without its scale, which therefore
        // stays in the result. With an unrotated ancestor at (2, 0), a collider at (5, 1) lands at
        // (3, 1). The quaternion takes half the angle, so 90 degrees gives 0.7071 for both z and
        // w.
        pose.SetTRInverse(parent->GetPosition(),
                          Quaternionf(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)));
        matrix = pose * transform.GetLocalToWorldMatrix();
        body = ancestor->GetBody();
        return;
    }
    // No usable body was found, so the shape is fixed to the ground body and the world matrix is
    // used unchanged.
    matrix = transform.GetLocalToWorldMatrix();
    body = GetPhysicsGroundBody2D();
}

// ---- Building and removing fixtures ----

void Collider2D::RecreateCollider(bool keepContacts, Rigidbody2D* ignoredBody)
{
    // Must come before Cleanup: destroying the fixtures removes their contacts, and the bodies
    // resting on them could then no longer be found to be woken.
    WakeAllBodyContacts();
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
    {
        Cleanup(false);
        return;
    }
    // Contacts are worth keeping only if new fixtures follow, so a disabled collider gives them
    // up.
    Cleanup(keepContacts && GetEnabled());
    if (GetEnabled())
        CreateInternal(ignoredBody);
}

void Collider2D::Cleanup(bool keepContacts)
{
    if (!m_Fixtures.empty() && g_Physics2DState != nullptr)
    {
        // Told to the manager while the fixtures still exist; keepContacts changes nothing else in
        // this method.
        if (Physics2DManager* manager = GetPhysicsManager2DPtr())
            manager->SetColliderCollisions(this, keepContacts ? 5 : 0);
        b2Body* body = m_Fixtures[0]->GetBody();
        b2World& world = GetPhysicsWorld2D();
        if (!world.IsLocked())
        {
            for (b2Fixture* fixture : m_Fixtures)
            {
                // Both helpers take the live fixture, so they run before it is destroyed.
                Box2DCompat::ForgetFixture(fixture, true);
                ForgetSensorFixture(*fixture);
                body->DestroyFixture(fixture);
            }
            if (body->GetType() != b2_staticBody)
            {
                // Our mass rule replaces 2.4's fixture sum.
                if (Rigidbody2D* owner = OwnerOf(*body))
                    owner->ResetMassData();
            }
        }
        else
        {
            ErrorString("2D physics: destroying a collider's fixtures refused while the world is stepping.");
        }
        m_Fixtures.clear();
        m_FixtureMasses.clear();
        if (!IsWorldPlaying() && !world.IsLocked())
            Box2DCompat::FlushPendingContacts(world);
    }
    // Done even when there were no fixtures, so an error from an earlier failed build does not
    // survive into the next one.
    m_ErrorState = kNoError;
    m_ColliderMatrix.SetIdentity();
}

void Collider2D::FinalizeCreate(const Matrix4x4f& matrix, b2FixtureDef& definition, b2Body* body,
                                const b2Shape* const* shapes, size_t shapeCount)
{
    // Early exits leave the collider without fixtures, a state the other methods accept.
    // GetAttachedBody then returns null.
    if (body == nullptr || GetGameObjectPtr() == nullptr || !GetGameObject().IsActive() || !GetEnabled())
        return;
    if (body->GetWorld()->IsLocked())
    {
        ErrorString("2D physics: creating a collider's fixtures refused while the world is stepping.");
        return;
    }
    // Replaces whatever friction and restitution the derived class put in the definition.
    GetColliderMaterialState(definition.friction, definition.restitution);
    Rigidbody2D* owner = OwnerOf(*body);
    // The collider's density counts just under auto mass; otherwise 1 is used, so GetFixtureMass
    // reports plain areas.
    m_FixtureDensity = owner != nullptr && owner->GetUseAutoMass() ? m_Density : 1.0f;
    // With zero density Box2D does not recompute the body's mass on each CreateFixture;
    // ResetMassData does that once, below.
    definition.density = 0.0f;
    // The pointer stored is a Collider2D, so code that reads it back must cast to that type and
    // not to a derived class.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    definition.isSensor = m_IsTrigger;
    definition.restitutionThreshold = g_Box2DTuning.velocityThreshold;
    // A null shapes array means that the definition already holds the single shape. CreateFixture
    // clones shapes, so the caller's may live on the stack.
    if (shapes != nullptr)
    {
        for (size_t i = 0; i < shapeCount; ++i)
        {
            definition.shape = shapes[i];
            m_Fixtures.push_back(body->CreateFixture(&definition));
        }
    }
    else
    {
        m_Fixtures.push_back(body->CreateFixture(&definition));
    }
    // Adds the size of the whole list, so the list must have been empty on entry.
    // ForgetSensorFixture takes the fixtures off again one by one.
    if (m_IsTrigger && g_Physics2DState != nullptr)
        g_Physics2DState->m_SensorFixtures += static_cast<int>(m_Fixtures.size());
    // At density 1 the mass equals the area: a 1 by 2 box stores 2. Keeping unit values lets a
    // density change skip the rebuild. Entries follow the order of m_Fixtures, which the lookups
    // rely on.
    m_FixtureMasses.clear();
    for (const b2Fixture* fixture : m_Fixtures)
    {
        b2MassData data;
        fixture->GetShape()->ComputeMass(&data, 1.0f);
        m_FixtureMasses.push_back(FixtureMass{data.mass, ToVector2f(data.center), data.I});
    }
    // Our mass rule (auto mass or the stored mass, inertia scaled) replaces 2.4's fixture sum.
    if (owner != nullptr)
        owner->ResetMassData();
    // The matrix and the scale are remembered so that TransformChanged can tell whether the
    // fixtures still fit.
    m_ColliderMatrix = matrix;
    m_RigidbodyScale =
        owner != nullptr ? owner->GetGameObject().GetComponentTransform().GetLocalScale() : Vector3f(1.0f, 1.0f, 1.0f);
}

// ---- Changes ----

void Collider2D::TransformChanged(int mask)
{
    const Physics2DManager* manager = GetPhysicsManager2DPtr();
    if (!IsAddedToManager() || manager == nullptr || !manager->IsTransformMessageEnabled())
        return;
    if ((mask & 32) != 0)
    {
        b2Body* body = GetAttachedBody();
        Rigidbody2D* current = body != nullptr && body->GetType() != b2_staticBody ? OwnerOf(*body) : nullptr;
        // Fixtures cannot move between bodies, so a new owner calls for a rebuild whatever the
        // matrix says. A fixture on a static body counts as having no owner here.
        if (current != Rigidbody2D::FindRigidbody(&GetGameObject(), nullptr))
        {
            RecreateCollider(true, nullptr);
            return;
        }
    }
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    // Compares the matrix a rebuild would use with the one in use. An object moved from x = 0 to x
    // = 10 with its own body gets the same matrix, as position is left out, so nothing is rebuilt.
    // On the ground body the same move changes the matrix and rebuilds.
    CalculateColliderTransformation(body, matrix, nullptr);
    const Rigidbody2D* owner = body != nullptr ? OwnerOf(*body) : nullptr;
    const Vector3f scale =
        owner != nullptr ? owner->GetGameObject().GetComponentTransform().GetLocalScale() : Vector3f(1.0f, 1.0f, 1.0f);
    const bool changed = SqrMagnitude(scale - m_RigidbodyScale) > Vector3f::epsilon * Vector3f::epsilon ||
                         !CompareApproximately(matrix, m_ColliderMatrix, 0.00001f);
    if (changed && (mask & (1 | 2 | 8)) != 0)
        RecreateCollider(true, nullptr);
}

void Collider2D::UpdateColliderMaterialState()
{
    if (m_Fixtures.empty())
        return;
    float friction = 0.0f;
    float bounciness = 0.0f;
    GetColliderMaterialState(friction, bounciness);
    for (b2Fixture* fixture : m_Fixtures)
    {
        // Box2D mixes friction and restitution when a contact begins, so contacts that already
        // exist keep their mixed values.
        fixture->SetFriction(friction);
        fixture->SetRestitution(bounciness);
    }
}

void Collider2D::RecalculateContacts()
{
    if (m_Fixtures.empty())
        return;
    for (b2Fixture* fixture : m_Fixtures)
        Box2DCompat::Refilter(*fixture);
    // Contacts of a sleeping body are not updated, so it is woken for the new filtering to take
    // effect.
    m_Fixtures[0]->GetBody()->SetAwake(true);
}

void Collider2D::WakeAllBodyContacts()
{
    if (m_Fixtures.empty())
        return;
    // Walks the contacts of the whole body, including those of other colliders on it. Both ends
    // are woken because this body may be either A or B.
    for (b2ContactEdge* edge = m_Fixtures[0]->GetBody()->GetContactList(); edge != nullptr; edge = edge->next)
    {
        edge->contact->GetFixtureA()->GetBody()->SetAwake(true);
        edge->contact->GetFixtureB()->GetBody()->SetAwake(true);
    }
}

// ---- Settings ----

void Collider2D::SetDensity(float density)
{
    b2Body* body = GetAttachedBody();
    Rigidbody2D* owner = body != nullptr && body->GetType() != b2_staticBody ? OwnerOf(*body) : nullptr;
    // Without auto mass the density has no influence on the body, so the call is refused with a
    // warning and the stored value stays.
    if (owner == nullptr || !owner->GetUseAutoMass())
    {
        DebugStringToFile(
            "Density cannot be set on the collider unless it is attached to a rigid-body that is using auto-mass.", 0,
            "", __LINE__, kLogModeScriptWarning, GetInstanceID());
        return;
    }
    m_Density = !(density >= 0.0f) ? 0.0f : std::min(density, kMaxDensity);
    // Set by hand because no fixture is rebuilt. A 1 by 2 box changed to density 3 then reports a
    // mass of 6 from its stored area of 2.
    m_FixtureDensity = m_Density;
    owner->ResetMassData();
    body->SetAwake(true);
}

void Collider2D::SetMaterial(PPtr<PhysicsMaterial2D> material)
{
    if (material == m_Material)
        return;
    m_Material = material;
    // Friction and bounciness can be changed on live fixtures, so no rebuild is needed.
    UpdateColliderMaterialState();
}

void Collider2D::SetIsTrigger(bool trigger)
{
    if (trigger == m_IsTrigger)
        return;
    m_IsTrigger = trigger;
    // Rebuilding also keeps m_SensorFixtures right: Cleanup subtracts the old sensors and
    // FinalizeCreate counts the new ones.
    RecreateCollider(true, nullptr);
}

void Collider2D::SetOffset(const Vector2f& offset)
{
    // Differences within epsilon are ignored, which spares a rebuild when the same offset is set
    // again.
    if (SqrMagnitude(offset - m_Offset) <= Vector2f::epsilon * Vector2f::epsilon)
        return;
    m_Offset = offset;
    RecreateCollider(true, nullptr);
}

// ---- Queries ----

Rigidbody2D* Collider2D::GetAttachedRigidbody(bool searchHierarchy) const
{
    if (b2Body* body = GetAttachedBody(); body != nullptr && body->GetType() != b2_staticBody)
        return OwnerOf(*body);
    if (!searchHierarchy || GetGameObjectPtr() == nullptr)
        return nullptr;
    // Starts at the collider's own object. Unlike UsableRigidbody it accepts a body that is
    // inactive or has no Box2D body yet, so the answer may differ from where the fixtures would
    // go.
    for (Transform* transform = &GetGameObject().GetComponentTransform(); transform != nullptr;
         transform = transform->GetParent())
    {
        if (auto* body = static_cast<Rigidbody2D*>(
                transform->GetGameObject().QueryComponentExactTypeImplementation(Rigidbody2D::kClassID)))
            return body;
    }
    return nullptr;
}

bool Collider2D::GetFixtureMass(const b2Fixture* fixture, float& mass, Vector2f& center, float& inertia) const
{
    for (size_t i = 0; i < m_Fixtures.size() && i < m_FixtureMasses.size(); ++i)
    {
        if (m_Fixtures[i] != fixture)
            continue;
        // Mass and inertia grow linearly with density while the centre does not depend on it, so
        // the unit values are simply scaled. When the fixture is not found the outputs are left
        // untouched.
        const FixtureMass& unit = m_FixtureMasses[i];
        mass = unit.mass * m_FixtureDensity;
        center = unit.center;
        inertia = unit.inertia * m_FixtureDensity;
        return true;
    }
    return false;
}

bool Collider2D::GetFixtureArea(const b2Fixture* fixture, float& area, Vector2f& center) const
{
    for (size_t i = 0; i < m_Fixtures.size() && i < m_FixtureMasses.size(); ++i)
    {
        if (m_Fixtures[i] != fixture)
            continue;
        // The unit-density mass is the area, so m_FixtureDensity must not be applied here.
        // BuoyancyEffector2D depends on this.
        area = m_FixtureMasses[i].mass;
        center = m_FixtureMasses[i].center;
        return true;
    }
    return false;
}

b2Body* Collider2D::GetAttachedBody() const
{
    return m_Fixtures.empty() ? nullptr : m_Fixtures[0]->GetBody();
}

void Collider2D::GetAdjustedShapeAABB(const b2Shape& shape, int child, const b2Transform& transform, b2AABB& out)
{
    shape.ComputeAABB(&out, transform, child);
    // Circles are left out because their radius is the geometry itself and not a skin.
    if (shape.GetType() == b2Shape::e_edge || shape.GetType() == b2Shape::e_chain ||
        shape.GetType() == b2Shape::e_polygon)
    {
        // Bounds show the geometry, not the skin Box2D adds around it.
        const b2Vec2 skin(shape.m_radius, shape.m_radius);
        out.lowerBound += skin;
        out.upperBound -= skin;
    }
}

AABB Collider2D::GetBounds() const
{
    const Vector3f position = GetGameObject().GetComponentTransform().GetPosition();
    // Without fixtures the bounds shrink to a point at the object's position.
    if (m_Fixtures.empty())
        return AABB(position, Vector3f(0.0f, 0.0f, 0.0f));
    b2AABB all;
    all.lowerBound.SetZero();
    all.upperBound.SetZero();
    bool first = true;
    for (const b2Fixture* fixture : m_Fixtures)
    {
        const b2Shape& shape = *fixture->GetShape();
        for (int child = 0; child < shape.GetChildCount(); ++child)
        {
            b2AABB box;
            GetAdjustedShapeAABB(shape, child, fixture->GetBody()->GetTransform(), box);
            // The first box is copied, since combining with the zeroed start would pull in the
            // world origin: a box from (4, 4) to (5, 5) would grow to begin at (0, 0).
            if (first)
                all = box;
            else
                all.Combine(box);
            first = false;
        }
    }
    const b2Vec2 center = all.GetCenter();
    const b2Vec2 extents = all.GetExtents();
    return AABB(Vector3f(center.x, center.y, position.z), Vector3f(extents.x, extents.y, 0.0f));
}

bool Collider2D::OverlapPoint(const Vector2f& point) const
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive() || m_Fixtures.empty())
        return false;
    for (const b2Fixture* fixture : m_Fixtures)
    {
        // Box2D answers false for edges and chains, as they have no interior.
        if (fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), b2Vec2(point.x, point.y)))
            return true;
    }
    return false;
}

bool Collider2D::IsTouching(Collider2D* other)
{
    // A collider never touches itself; the listener is asked about the remaining pairs.
    if (other == nullptr || other == this || g_Physics2DState == nullptr)
        return false;
    return g_Physics2DState->m_Listener.IsTouching(this, other);
}

bool Collider2D::IsTouchingLayers(int mask)
{
    return g_Physics2DState != nullptr && g_Physics2DState->m_Listener.IsTouchingLayers(this, mask);
}

void Collider2D::GetColliderMaterialState(float& friction, float& bounciness) const
{
    const PhysicsMaterial2D* material = m_Material;
    // The collider's own material comes first, then the project default, then the fixed values 0.4
    // and 0.
    if (material == nullptr)
    {
        if (const Physics2DSettings* settings = GetPhysics2DSettingsPtr())
            material = settings->GetDefaultMaterial();
    }
    friction = material != nullptr ? material->GetFriction() : 0.4f;
    bounciness = material != nullptr ? material->GetBounciness() : 0.0f;
}

template<class TransferFunction>
void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Density, "m_Density", 1);
    TRANSFER(m_Material);
    TRANSFER(m_IsTrigger);
    TRANSFER(m_UsedByEffector);
    // The two flags before this are single bytes, so the stream is aligned before the offset. A
    // new flag belongs above this call. The fixture data and the effector ID are not transferred,
    // because building and AwakeFromLoad restore them.
    transfer.Align();
    TRANSFER(m_Offset);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Collider2D)
