#include "Runtime/Physics2D/Tests/Physics2DFixture.h"

#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DState.h"

namespace Physics2DTesting
{
ORVANE_IMPLEMENT_OBJECT(ColliderStandIn, false)
ORVANE_IMPLEMENT_OBJECT(JointStandIn, false)
ORVANE_IMPLEMENT_OBJECT(ContactRecorder, false)

namespace
{
void OnStandInTransformChanged(void* receiver, int, MessageData& data)
{
    ObjectModelTesting::Journal().push_back("transform " +
                                            ObjectModelTesting::Describe(*static_cast<Object*>(receiver)) + " " +
                                            std::to_string(data.GetInt()));
}

void OnStandInJointBreak(void* receiver, int, MessageData& data)
{
    // The line is written before anything is destroyed, while the joint carried by the message can
    // still be described.
    ObjectModelTesting::Journal().push_back("break " + ObjectModelTesting::Describe(*data.GetObject()));
    auto& standIn = *static_cast<JointStandIn*>(static_cast<Object*>(receiver));
    if (standIn.destroyOnBreak == nullptr)
        return;
    // The ID is taken first because the pointer may dangle after the destroy; looking the ID up
    // again tells whether the object survived. The target may be this very joint, so standIn is
    // not touched after the destroy call.
    const int target = standIn.destroyOnBreak->GetInstanceID();
    DestroyObjectHighLevel(standIn.destroyOnBreak);
    if (Object::IDToPointer(target) != nullptr)
        ObjectModelTesting::Journal().push_back("destroy refused");
}

// The position in this table is the template argument of OnContactMessage: 0 to 2 are collisions,
// 3 to 5 triggers, each in the order enter, stay, exit. The number tests in the handler rely on
// this order.
const MessageIdentifier* const kContactMessages[] = {&kCollisionEnter2D, &kCollisionStay2D, &kCollisionExit2D,
                                                     &kTriggerEnter2D,   &kTriggerStay2D,   &kTriggerExit2D};

template<int kMessage>
void OnContactMessage(void* receiver, int, MessageData& data)
{
    auto& recorder = *static_cast<ContactRecorder*>(static_cast<Object*>(receiver));
    const Collider2D* other = nullptr;
    // The payload differs by kind: a collision message points to a Collision2D record, a trigger
    // message carries the other collider as an object. Reading one as the other would reinterpret
    // unrelated memory.
    if (kMessage < 3)
    {
        const Collision2DSide side = GetCollision2DSide(*reinterpret_cast<const Collision2D*>(data.data));
        recorder.collisions.push_back(side);
        other = side.collider;
    }
    else
    {
        other = static_cast<const Collider2D*>(data.GetObject());
    }
    std::string entry =
        std::string(kContactMessages[kMessage]->messageName) + " " +
        (other != nullptr && other->GetGameObjectPtr() != nullptr ? other->GetGameObject().GetName() : "?");
    // Only the last entry is compared, so enter, stay, stay, exit with one object gives three
    // entries, but stays alternating between two objects are all kept. The collisions list was
    // filled above and does keep repeats.
    if (recorder.messages.empty() || recorder.messages.back() != entry)
        recorder.messages.push_back(entry);
    if (kMessage == 1 && !recorder.addRecordersOnStay.empty())
    {
        std::vector<Orvane::GameObject*> targets;
        // The swap empties the member before any component is added, so a later stay message finds
        // nothing to do and the loop walks a list that no handler can change.
        targets.swap(recorder.addRecordersOnStay);
        for (Orvane::GameObject* go : targets)
            AddComponents(*go, "ContactRecorder", nullptr);
    }
    if (recorder.disableOnEnter && (kMessage == 0 || kMessage == 3))
    {
        if (auto* own = recorder.GetGameObject().QueryComponent<Collider2D>())
            own->SetEnabled(false);
    }
}

// Passed to InitializeObjectModel as the step that fills the class registry. The module's own
// classes come in through InvokeRegisterClasses, which is why SetUp registers the module
// beforehand.
void RegisterPhysics2DTestClasses()
{
    RegisterInitializeClassCallback(ContactRecorder::kClassID, &ContactRecorder::RegisterClass,
                                    &ContactRecorder::InitializeClass, nullptr, nullptr);
    RegisterInitializeClassCallback(JointStandIn::kClassID, &JointStandIn::RegisterClass,
                                    &JointStandIn::InitializeClass, nullptr, nullptr);
    ObjectModelTesting::RegisterTestClasses();
    RegisterInitializeClassCallback(ColliderStandIn::kClassID, &ColliderStandIn::RegisterClass,
                                    &ColliderStandIn::InitializeClass, nullptr, nullptr);
    ClassRegistrationContext context;
    ModuleManager::Get().InvokeRegisterClasses(context);
}
} // namespace

void ColliderStandIn::RecalculateContacts()
{
    ObjectModelTesting::Journal().push_back("recalculate " + ObjectModelTesting::Describe(*this));
}

// Notes the call and drops both arguments; the Collider2D version is not called, so nothing is
// rebuilt.
void ColliderStandIn::RecreateCollider(bool, Rigidbody2D*)
{
    ObjectModelTesting::Journal().push_back("recreate " + ObjectModelTesting::Describe(*this));
}

void ColliderStandIn::Cleanup(bool)
{
    ObjectModelTesting::Journal().push_back("cleanup " + ObjectModelTesting::Describe(*this));
}

void ColliderStandIn::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &OnStandInTransformChanged,
                                               MessageIdentifier::kInt);
}

void ContactRecorder::InitializeClass()
{
    // Each template argument must match the message's position in kContactMessages, or entries
    // would carry the wrong name and the payload could be read as the wrong type.
    Orvane::GameObject::RegisterMessageHandler(kClassID, kCollisionEnter2D, &OnContactMessage<0>, 100007);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kCollisionStay2D, &OnContactMessage<1>, 100007);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kCollisionExit2D, &OnContactMessage<2>, 100007);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTriggerEnter2D, &OnContactMessage<3>, Collider2D::kClassID);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTriggerStay2D, &OnContactMessage<4>, Collider2D::kClassID);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTriggerExit2D, &OnContactMessage<5>, Collider2D::kClassID);
}

void JointStandIn::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kJointBreak2D, &OnStandInJointBreak, Joint2D::kClassID);
}

void Physics2DTest::SetUp()
{
    ObjectModelTesting::Journal().clear();
    ModuleManager::ResetForTests();
    RegisterModule_Physics2D();
    // The object model's start-up with the module's initialisation where the engine runs it:
    // after the registry is built, before the class initialisations.
    InitializeObjectModel(&RegisterPhysics2DTestClasses, [] { ModuleManager::Get().m_InitializeModule.Invoke(); });
    // Both managers are produced by hand and put in their slots. Reset runs before
    // SetFixedDeltaTime so that it cannot overwrite the 0.02 second step.
    m_Time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Time->Reset();
    m_Time->SetFixedDeltaTime(0.02f);
    m_Time->ResetTime(true);
    SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    m_Settings = static_cast<Physics2DSettings*>(
        Object::Produce(Physics2DSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, m_Settings);
    m_Settings->Reset();
    m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
}

void Physics2DTest::TearDown()
{
    // The slots hold plain pointers, so they are emptied before the object model stops and cannot
    // be left pointing at objects that are gone.
    SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, nullptr);
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    ObjectModelTesting::StopObjectModel();
    // The cleanup callbacks must run before ResetForTests, and only once the object model has
    // stopped.
    ModuleManager::Get().m_CleanupModule.Invoke();
    ModuleManager::ResetForTests();
    ObjectModelTesting::Journal().clear();
}

Rigidbody2D& Physics2DTest::MakeBody(const char* name, float x, float y, Transform* parent)
{
    Transform& transform = ObjectModelTesting::MakeTransform(name, parent);
    // The transform is placed before the Rigidbody2D is added, so the body starts at (x, y)
    // instead of being moved there afterwards.
    transform.SetPosition(Vector3f(x, y, 0.0f));
    Orvane::GameObject& go = transform.GetGameObject();
    AddComponents(go, "Rigidbody2D", nullptr);
    return ObjectModelTesting::Get<Rigidbody2D>(go);
}
} // namespace Physics2DTesting

namespace Physics2DTesting
{
void StepPhysics2D(int steps)
{
    // A count of zero or less runs no step.
    for (int i = 0; i < steps; ++i)
        GetIPhysics2D()->FixedUpdate();
}

ColliderStandIn& Physics2DTest::MakeCollider(const char* name)
{
    // The class is found by its registered name. Making the object may write to the journal, so a
    // test that compares exact lines clears it afterwards.
    Orvane::GameObject& go = ObjectModelTesting::MakeGameObject(name, "ColliderStandIn");
    return ObjectModelTesting::Get<ColliderStandIn>(go);
}
} // namespace Physics2DTesting
