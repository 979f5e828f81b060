/*
 * Feeds the UI event system scripted input and physics answers, and turns the handler calls it
 * makes into strings a test can compare. SetUp registers the probe classes, then installs the
 * fixture's own input and physics members as the sources to read. InputFrame steps a frame and
 * afterwards drops the one-frame input, so a press must be set before the call that should see it.
 * Probes write to one shared event list, which TakeEvents empties.
 */
#include "scripting-api/UI/Tests/EventTesting.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"
#include "scripting-api/UI/ScriptComponents.h"

namespace UITesting
{
using OrvaneEngine::Vector2;

// Mouse position, axes and touches stay as they are, so a touch keeps its phase over later frames
// until the test changes it.
void ScriptedInput::EndFrame()
{
    for (int i = 0; i < 3; ++i)
        mouseDown[i] = mouseUp[i] = false;
    buttonsDown.clear();
    scroll = Vector2(0.0f, 0.0f);
}

OrvaneEngine::Touch& ScriptedInput::AddTouch(int fingerId, float x, float y, int phase)
{
    OrvaneEngine::Touch touch;
    touch.fingerId = fingerId;
    touch.position = Vector2(x, y);
    touch.phase = phase;
    touches.push_back(touch);
    // The reference points into the vector, so a later AddTouch may leave it dangling when the
    // storage grows.
    return touches.back();
}

float ScriptedInput::GetAxisRaw(const std::string& name)
{
    auto found = axes.find(name);
    return found != axes.end() ? found->second : 0.0f;
}

// The ray is ignored: the scripted hits are filtered by layer alone and keep the order the test
// gave them. The distance is recorded but drops no hit.
void ScriptedPhysics::RaycastAll(const OrvaneEngine::Ray&, float maxDistance, int layerMask,
                                 std::vector<OrvaneEngine::PhysicsQueryHit3D>& hits)
{
    masksAsked.push_back(layerMask);
    distancesAsked.push_back(maxDistance);
    hits.clear();
    for (const auto& hit : hits3D)
    {
        Orvane::GameObject* go = ES::NativeGameObject(hit.collider);
        if (go != nullptr && (layerMask & go->GetLayerMask()) != 0)
            hits.push_back(hit);
    }
}

bool ScriptedPhysics::Raycast(const OrvaneEngine::Ray&, OrvaneEngine::PhysicsQueryHit3D& hit, float, int layerMask)
{
    masksAsked.push_back(layerMask);
    // The scripted hit is written even when the answer is false. The mask is recorded but not
    // applied, and the distance is not recorded, so masksAsked can grow longer than
    // distancesAsked.
    hit = blockingHit;
    return blocking3D;
}

void ScriptedPhysics::GetRayIntersectionAll(const OrvaneEngine::Ray&, float maxDistance, int layerMask,
                                            std::vector<OrvaneEngine::PhysicsQueryHit2D>& hits)
{
    masksAsked.push_back(layerMask);
    distancesAsked.push_back(maxDistance);
    hits.clear();
    for (const auto& hit : hits2D)
    {
        Orvane::GameObject* go = ES::NativeGameObject(hit.collider);
        if (go != nullptr && (layerMask & go->GetLayerMask()) != 0)
            hits.push_back(hit);
    }
}

OrvaneEngine::PhysicsQueryHit2D ScriptedPhysics::Raycast2D(const Vector2&, const Vector2&, float, int layerMask)
{
    masksAsked.push_back(layerMask);
    return blockingHit2D;
}

void Recorder::Record(const std::string& event)
{
    Orvane::GameObject* go = OrvaneEngine::UI::GameObjectOf(this);
    const std::string who = !label.empty() ? label : go != nullptr ? go->GetName() : std::string("?");
    BehaviourScriptTesting::Events().push_back(who + ":" + event);
    if (!throwOn.empty() && throwOn == event)
        Scripting::RaiseArgumentException("%s threw", event.c_str());
    // The destroy comes last because it may take this probe with it. If throwOn names the same
    // event, the exception leaves first and nothing is destroyed.
    if (!destroyOn.empty() && destroyOn == event)
        OrvaneEngine::ObjectRefBase::DestroyImmediate(ES::GameObjectHandleOf(this));
}

void ButtonProbe::OnPointerClick(ES::PointerEventData& data)
{
    // Stored before Record, which may throw or destroy this probe.
    clickCounts.push_back(data.clickCount);
    Record("Click");
}

void SelectProbe::OnSelect(ES::BaseEventData& data)
{
    Record("Select");
    if (selectOnSelect)
        data.set_selectedObject(selectOnSelect);
}

void SelectProbe::OnMove(ES::AxisEventData& data)
{
    // Indexed by the value of moveDir, so the order must match it: 0 records MoveLeft and 4
    // records MoveNone.
    static const char* const kDirections[] = {"Left", "Up", "Right", "Down", "None"};
    Record(std::string("Move") + kDirections[static_cast<int>(data.moveDir)]);
}

void TestRaycaster::Raycast(ES::PointerEventData&, std::vector<ES::RaycastResult>& results)
{
    // Each answer is copied, so the scripted list stays unstamped for the next raycast. The index
    // counts what is already in results: after two results from elsewhere, the first answer gets
    // 2.
    for (ES::RaycastResult result : answers)
    {
        result.raycaster = this;
        result.resultIndex = static_cast<float>(results.size());
        results.push_back(std::move(result));
    }
}

void EventHostTest::SetUp()
{
    UIHostTest::SetUp();
    const auto probe = [this](const char* name, MonoClass* parent, auto* type)
    {
        using T = std::remove_pointer_t<decltype(type)>;
        return static_cast<MonoClass*>(
            ManagedClassBuilder(m_TestImage, "Tests", name).Parent(parent).template CppType<T>());
    };
    // A class must exist before it can be named as a parent, hence the order Recorder, HoverProbe,
    // ButtonProbe, EventProbe.
    MonoClass* recorder = probe("Recorder", ES::UIBehaviour::Class(), static_cast<Recorder*>(nullptr));
    MonoClass* hover = probe("HoverProbe", recorder, static_cast<HoverProbe*>(nullptr));
    MonoClass* button = probe("ButtonProbe", hover, static_cast<ButtonProbe*>(nullptr));
    probe("EventProbe", button, static_cast<EventProbe*>(nullptr));
    probe("ScrollProbe", recorder, static_cast<ScrollProbe*>(nullptr));
    probe("SelectProbe", recorder, static_cast<SelectProbe*>(nullptr));
    probe("TestRaycaster", ES::BaseRaycaster::Class(), static_cast<TestRaycaster*>(nullptr));
    input.time = 1.0f;
    ES::SetUIInputForTests(&input);
    OrvaneEngine::SetPhysicsQueries(&physics);
    BehaviourScriptTesting::Events().clear();
}

void EventHostTest::TearDown()
{
    UIHostTest::TearDown();
    // The base teardown has run with the scripted sources still installed; they are unhooked
    // before the fixture's members go away.
    ES::SetUIInputForTests(nullptr);
    OrvaneEngine::SetPhysicsQueries(nullptr);
}

void EventHostTest::InputFrame(float dt)
{
    Frame();
    input.EndFrame();
    // The clock moves after the frame: with the default dt the first call runs at time 1.0 and the
    // second at 1.1.
    input.time += dt;
}

OrvaneEngine::CameraRef EventHostTest::MakeCamera(const std::string& name, float depth, bool mainCamera)
{
    Orvane::GameObject& go = MakeRect(name);
    auto* camera = static_cast<::Camera*>(AddComponent(go, "Camera"));
    EXPECT_NE(camera, nullptr);
    camera->SetDepth(depth);
    if (mainCamera)
        go.SetTag(5);
    return OrvaneEngine::CameraRef::From(camera);
}

ES::RaycastResult EventHostTest::Hit(Orvane::GameObject& go, float distance, int depth)
{
    ES::RaycastResult result;
    result.gameObject = ES::HandleOf(&go);
    result.distance = distance;
    result.depth = depth;
    return result;
}

std::vector<std::string> EventHostTest::TakeEvents()
{
    std::vector<std::string> events;
    events.swap(BehaviourScriptTesting::Events());
    return events;
}
} // namespace UITesting
