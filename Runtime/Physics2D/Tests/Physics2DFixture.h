#pragma once
// Test fixture: the object model with the 2D physics module's classes and manager, a time
// manager at 50 steps per second and reset 2D settings in their context slots.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Collision2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <string>
#include <vector>

namespace Physics2DTesting
{
// A collider that records what the physics asks of it ("recalculate NAME", "recreate NAME",
// "cleanup NAME") and the transform changes it receives ("transform NAME MASK").
class ColliderStandIn : public Collider2D
{
    ORVANE_DECLARE_OBJECT(ColliderStandIn, Collider2D, 99, "ColliderStandIn")
public:
    ColliderStandIn(MemLabelIdentifier label, ObjectCreationMode mode) : Collider2D(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
    void CreateInternal(Rigidbody2D*) override {}
    void RecalculateContacts() override;
    void RecreateCollider(bool keepContacts, Rigidbody2D* ignoredBody) override;
    void Cleanup(bool keepContacts) override;
    static void InitializeClass();
};

// A joint whose reaction the test sets; it records "break NAME" when it receives the joint
// break message (and "destroy refused" when its destroyOnBreak survives an immediate destroy
// tried from the handler) and counts how often the step examined it.
class JointStandIn : public Joint2D
{
    ORVANE_DECLARE_OBJECT(JointStandIn, Joint2D, 97, "JointStandIn")
public:
    JointStandIn(MemLabelIdentifier label, ObjectCreationMode mode) : Joint2D(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
    Vector2f GetReactionForce(float) const override
    {
        ++examined;
        return reactionForce;
    }
    float GetReactionTorque(float) const override { return reactionTorque; }
    void Create() override {}
    void ReCreate(bool) override {}
    void Cleanup(bool) override {}
    void SetBreakLimits(float force, float torque)
    {
        m_BreakForce = force;
        m_BreakTorque = torque;
    }
    static void InitializeClass();

    Vector2f reactionForce;
    float reactionTorque = 0.0f;
    // When set, the break message handler tries to destroy this component at once.
    Object* destroyOnBreak = nullptr;
    mutable int examined = 0;
};

// Records every 2D collision and trigger message its game object receives, per object, as
// "MESSAGE OTHER" (OTHER: the game object of the other side's collider), with repeats of the
// same entry collapsed; collision messages also keep this side's view of the record. With
// disableOnEnter, an enter message disables the object's first collider.
class ContactRecorder : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(ContactRecorder, Orvane::Component, 306, "ContactRecorder")
public:
    ContactRecorder(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    static void InitializeClass();

    std::vector<std::string> messages;
    std::vector<Collision2DSide> collisions;
    bool disableOnEnter = false;
    // On the first collision stay it hears, a recorder is added to each of these objects.
    std::vector<Orvane::GameObject*> addRecordersOnStay;
};

// Runs the 2D physics' fixed step the given number of times.
void StepPhysics2D(int steps = 1);

// Adds a component of the named class to the body's game object and answers it.
template<class T>
T& AddToBody(Rigidbody2D& body, const char* className)
{
    AddComponents(body.GetGameObject(), className, nullptr);
    return ObjectModelTesting::Get<T>(body.GetGameObject());
}

// A game object at (x, y) with a box collider of the given size (a trigger or solid) used by an
// effector of class T, which it answers.
template<class T>
T& MakeEffector(const char* name, float x, float y, float width, float height, bool trigger)
{
    Transform& transform = ObjectModelTesting::MakeTransform(name);
    transform.SetPosition(Vector3f(x, y, 0.0f));
    Orvane::GameObject& go = transform.GetGameObject();
    AddComponents(go, "BoxCollider2D", nullptr);
    auto& box = ObjectModelTesting::Get<BoxCollider2D>(go);
    box.SetSize(Vector2f(width, height));
    box.SetIsTrigger(trigger);
    box.SetUsedByEffector(true);
    AddComponents(go, T::GetClassStringStatic(), nullptr);
    return ObjectModelTesting::Get<T>(go);
}

class Physics2DTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A game object with a transform at (x, y) and a rigid body.
    Rigidbody2D& MakeBody(const char* name, float x, float y, Transform* parent = nullptr);
    // A game object with a collider stand-in.
    ColliderStandIn& MakeCollider(const char* name);

    TimeManager* m_Time = nullptr;
    Physics2DSettings* m_Settings = nullptr;
};
} // namespace Physics2DTesting
