// Motions and clips through the internal calls a script's members reach: the animator and
// retarget questions, and the clip's plain properties.
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/torvik/Testing/MuscleClipBuilder.h"
#include "Runtime/torvik/animation/clipmuscle.h"
#include "scripting-api/Animation/AnimationClip.h"
#include "scripting-api/Animation/AnimationCurve.h"
#include "scripting-api/Animation/AnimationEvent.h"
#include "scripting-api/Bounds.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/Vector3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace AnimationClipScriptTests
{
using Handle = OrvaneEngine::Object*;

// Builds native clips directly, while most tests act on them through function pointers looked up
// by internal call name, the way a script's members reach them. Checks can then compare what the
// call reports with what the native clip holds.
class AnimationClipScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    ::AnimationClip& MakeClip(const char* name, bool legacy)
    {
        // The legacy flag and the name are set before AwakeFromLoad, so the clip wakes with them
        // already in place.
        auto* clip = static_cast<::AnimationClip*>(
            Object::Produce(::AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        clip->SetLegacy(legacy);
        clip->SetName(name);
        clip->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return *clip;
    }
    // A muscle clip whose curves drive the named channels ("" a generic value).
    void GiveMuscleClip(::AnimationClip& clip, const std::vector<std::string>& channels)
    {
        // Each call adds its own builder. The vector holds pointers, so a builder already handed
        // to a clip stays at its address when a later call makes the vector grow.
        auto& builder = m_Builders.emplace_back(std::make_unique<torvik_testing::MuscleClipBuilder>(0.0f, 1.0f, 10.0f));
        for (const std::string& channel : channels)
        {
            // The builder gets one curve per entry, so an empty name listed twice gives two
            // generic curves. Named channels follow a quarter of the time: at t = 1 a channel is
            // 0.25 and a generic curve 1.
            if (channel.empty())
                builder->Curve([](float t) { return t; });
            else
                builder->Channel(channel, [](float t) { return t * 0.25f; });
        }
        builder->Build();
        // Written after Build, so the speed read back later is this one whatever the curves would
        // give. x and z differ in size and sign, so a swapped axis would show.
        builder->constant->m_AverageSpeed = math::float4(1.5f, 0.0f, -2.0f, 0.0f);
        clip.SetMuscleClip(builder->constant.get(), 100);
    }

    // Outlive the clips, which only point at them.
    std::vector<std::unique_ptr<torvik_testing::MuscleClipBuilder>> m_Builders;
};

TEST_F(AnimationClipScriptTest, AnimatorMotionAndRetargetingThroughTheInternalCalls)
{
    // The template argument is the signature the pointer is called through, so it has to agree
    // with the function bound under that name. A name that is not bound is caught by the
    // assertions below, before a call through a null pointer.
    auto* isAnimatorMotion = LookupInternalCall<bool(Handle)>("OrvaneEngine.Motion::get_isAnimatorMotion");
    auto* validate = LookupInternalCall<bool(Handle, bool)>("OrvaneEngine.Motion::ValidateIfRetargetable");
    auto* averageSpeed =
        LookupInternalCall<void(Handle, OrvaneEngine::Vector3&)>("OrvaneEngine.Motion::INTERNAL_get_averageSpeed");
    ASSERT_NE(isAnimatorMotion, nullptr);
    ASSERT_NE(validate, nullptr);
    ASSERT_NE(averageSpeed, nullptr);
    struct Case
    {
        // Names the native clip too, so it has to match the name quoted in the warning.
        const char* name;
        bool legacy;
        bool muscleClip;
        std::vector<std::string> channels;
        bool animatorMotion;
        bool retargetable;
        // Null where the clip is retargetable and nothing may be logged.
        const char* warning;
    };
    // Having a muscle clip is not enough: 'generic' and 'root motion' have one but drive no
    // muscle, so they get the same answer as 'empty', which has none. One muscle channel beside
    // the root channel is what makes 'humanoid' pass. The legacy clip has no muscles either, yet
    // its warning names the legacy flag, so that reason comes first.
    const Case cases[] = {
        {"generic",
         false,
         true,
         {"", ""},
         true,
         false,
         "AnimationClip 'generic' can't be retargeted: it animates no humanoid muscles."},
        {"humanoid", false, true, {"RootT.x", torvik::animation::GetMuscleClipChannelName(50)}, true, true, nullptr},
        {"root motion",
         false,
         true,
         {"MotionT.z", "MotionQ.w"},
         true,
         false,
         "AnimationClip 'root motion' can't be retargeted: it animates no humanoid muscles."},
        {"empty",
         false,
         false,
         {},
         true,
         false,
         "AnimationClip 'empty' can't be retargeted: it animates no humanoid muscles."},
        {"legacy", true, false, {}, false, false, "AnimationClip 'legacy' can't be retargeted: it is a legacy clip."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ::AnimationClip& native = MakeClip(c.name, c.legacy);
        if (c.muscleClip)
            GiveMuscleClip(native, c.channels);
        Handle clip = OrvaneEngine::AnimationClip::From(&native);
        EXPECT_EQ(isAnimatorMotion(clip), c.animatorMotion);
        // A fresh recorder for each case, started after the clip is set up, so the messages
        // compared below come from the two validate calls.
        AnimationLogRecorder log;
        // The flag decides only whether the reason is logged, not the answer. The silent call has
        // to come first, while the log can still be checked for being empty.
        EXPECT_EQ(validate(clip, false), c.retargetable);
        EXPECT_TRUE(AnimationLogRecorder::Entries().empty());
        EXPECT_EQ(validate(clip, true), c.retargetable);
        EXPECT_EQ(AnimationLogRecorder::Messages(),
                  c.warning != nullptr ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
        // Filled with nines so that a call which writes nothing is noticed: a clip without a
        // muscle clip has to overwrite them with zeros, not leave the argument alone.
        OrvaneEngine::Vector3 speed(9, 9, 9);
        averageSpeed(clip, speed);
        EXPECT_EQ(speed.x, c.muscleClip ? 1.5f : 0.0f);
        EXPECT_EQ(speed.z, c.muscleClip ? -2.0f : 0.0f);
    }
}

// A clip whose muscle clip was lost (refused at load) keeps its humanoid curves: it says so.
TEST_F(AnimationClipScriptTest, AClipWithoutItsMuscleClipIsNotRetargetable)
{
    ::AnimationClip& native = MakeClip("lost", false);
    ::AnimationClip::FloatCurve record;
    // The attribute is a muscle channel's name, which is what lets the clip count as human motion
    // without a muscle clip.
    record.classID = 95;
    record.attribute = torvik::animation::GetMuscleClipChannelName(60);
    record.curve.AddKey(AnimationCurve::Keyframe(0, 0));
    record.curve.AddKey(AnimationCurve::Keyframe(1, 1));
    // SetMuscleClip is not called here, so the clip has a muscle curve and no muscle clip. The
    // 'empty' case above has neither and gets a different warning.
    native.GetFloatCurves().push_back(record);
    const auto* clip = OrvaneEngine::AnimationClip::From(&native);
    // Checked first, so that the refusal below can't be put down to a clip without muscles.
    EXPECT_TRUE(clip->get_isHumanMotion()) << "the curves still name muscles";
    AnimationLogRecorder log;
    EXPECT_FALSE(clip->ValidateIfRetargetable(true));
    EXPECT_EQ(AnimationLogRecorder::Messages(),
              std::vector<std::string>{"AnimationClip 'lost' can't be retargeted: its muscle clip is missing."});
}

TEST_F(AnimationClipScriptTest, PlainPropertiesThroughTheInternalCallsAndADestroyedClip)
{
    auto* setFrameRate = LookupInternalCall<void(Handle, float)>("OrvaneEngine.AnimationClip::set_frameRate");
    auto* getFrameRate = LookupInternalCall<float(Handle)>("OrvaneEngine.AnimationClip::get_frameRate");
    auto* setWrapMode = LookupInternalCall<void(Handle, int)>("OrvaneEngine.AnimationClip::set_wrapMode");
    auto* getWrapMode = LookupInternalCall<int(Handle)>("OrvaneEngine.AnimationClip::get_wrapMode");
    auto* setLegacy = LookupInternalCall<void(Handle, bool)>("OrvaneEngine.AnimationClip::set_legacy");
    auto* getLegacy = LookupInternalCall<bool(Handle)>("OrvaneEngine.AnimationClip::get_legacy");
    // Bounds cross by reference in both directions: the getter fills its second argument, where
    // the float, int and bool getters return their value.
    auto* setBounds = LookupInternalCall<void(Handle, const OrvaneEngine::Bounds&)>(
        "OrvaneEngine.AnimationClip::INTERNAL_set_localBounds");
    auto* getBounds =
        LookupInternalCall<void(Handle, OrvaneEngine::Bounds&)>("OrvaneEngine.AnimationClip::INTERNAL_get_localBounds");
    auto* getLength = LookupInternalCall<float(Handle)>("OrvaneEngine.AnimationClip::get_length");
    // One assertion covers all nine pointers, so a single missing binding ends the test before
    // anything is called.
    ASSERT_TRUE(setFrameRate && getFrameRate && setWrapMode && getWrapMode && setLegacy && getLegacy && setBounds &&
                getBounds && getLength);

    ::AnimationClip& native = MakeClip("plain", false);
    // Held as a script holds it, so the wrapper outlives its native clip.
    const ScriptRef<OrvaneEngine::AnimationClip> held(OrvaneEngine::AnimationClip::From(&native));
    // A plain pointer that keeps nothing alive: it is good for as long as the reference above is
    // held, which includes the calls made after the native clip is destroyed.
    Handle clip = held.Get();
    setFrameRate(clip, 24.0f);
    EXPECT_EQ(getFrameRate(clip), 24.0f);
    {
        // The rate was set to 24 just before, so reading 24 again shows that the refused value
        // left the old one in place and was not clamped or reset.
        AnimationLogRecorder log;
        setFrameRate(clip, 0.0f); // refused by the clip, with its line
        EXPECT_EQ(getFrameRate(clip), 24.0f);
        EXPECT_EQ(AnimationLogRecorder::Messages(), std::vector<std::string>{"Framerate of 0 or less is not allowed"});
    }
    setWrapMode(clip, 2);
    EXPECT_EQ(getWrapMode(clip), 2);
    EXPECT_FALSE(getLegacy(clip));
    setLegacy(clip, true);
    // Read from the native clip as well as through the getter, so a setter and getter that agreed
    // only with each other would not pass.
    EXPECT_TRUE(native.IsLegacy());
    EXPECT_TRUE(getLegacy(clip));
    // The constructor takes centre and size, while the check reads extents, which are half the
    // size: a z size of 8 reads back as 4.
    setBounds(clip, OrvaneEngine::Bounds(OrvaneEngine::Vector3(1, 2, 3), OrvaneEngine::Vector3(4, 6, 8)));
    OrvaneEngine::Bounds bounds;
    getBounds(clip, bounds);
    EXPECT_EQ(bounds.get_center().y, 2.0f);
    EXPECT_EQ(bounds.get_extents().z, 4.0f);
    EXPECT_EQ(getLength(clip), 1.0f) << "a clip with nothing in it spans 0 to 1";

    // From here on the script object is still there but its native clip is not. Calls on it have
    // to raise a script error, not touch the freed clip.
    DestroyObjectHighLevel(&native);
    // rfind with position 0 finds a match only at the start of the text, so a result of 0 means
    // the error begins with that class name. The rest of the message is left open.
    EXPECT_EQ(
        ScriptingApiTesting::ScriptExceptionRaisedBy([&] { getFrameRate(clip); }).rfind("NullReferenceException", 0),
        0u);
    // The same holds for a call bound under Motion's name, which is given the same clip handle.
    EXPECT_EQ(
        ScriptingApiTesting::ScriptExceptionRaisedBy(
            [&] { LookupInternalCall<bool(Handle, bool)>("OrvaneEngine.Motion::ValidateIfRetargetable")(clip, true); })
            .rfind("NullReferenceException", 0),
        0u);
}
// The script constructor's call ties a new native clip to the script object it is given; the
// script's SampleAnimation poses the game object it names, and refuses what is not one.
TEST_F(AnimationClipScriptTest, CreatingAndSamplingThroughTheInternalCalls)
{
    auto* create = LookupInternalCall<void(Handle)>("OrvaneEngine.AnimationClip::Internal_CreateAnimationClip");
    auto* sample = LookupInternalCall<void(Handle, Handle, float)>("OrvaneEngine.AnimationClip::SampleAnimation");
    ASSERT_NE(create, nullptr);
    ASSERT_NE(sample, nullptr);
    // The script object exists before its native clip does, as when a script runs the constructor.
    // The create call then supplies the native half, so Native() can be used only after it.
    auto* wrapper = static_cast<Handle>(MonoInstantiateScriptingWrapperForClassID(::AnimationClip::kClassID));
    ASSERT_NE(wrapper, nullptr);
    const ScriptRef<OrvaneEngine::AnimationClip> held(static_cast<OrvaneEngine::AnimationClip*>(wrapper));
    create(wrapper);
    ::AnimationClip& native = held->Native();
    // The tie works both ways: the wrapper finds the native clip, and the native clip leads back
    // to this same wrapper and not to a second one.
    EXPECT_EQ(OrvaneEngine::AnimationClip::From(&native), held.Get());
    EXPECT_EQ(held->get_length(), 1.0f);
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { create(nullptr); }).rfind("NullReferenceException", 0),
              0u);

    // A legacy clip moving the child along x over 2 s.
    native.SetLegacy(true);
    ::AnimationClip::Vector3Curve curve;
    // The path is relative to the sampled object, so it has to equal the name of the transform
    // made under the root below.
    curve.path = "child";
    curve.curve.AddKey(AnimationCurveVec3::Keyframe(0.0f, Vector3f(0, 0, 0)));
    curve.curve.AddKey(AnimationCurveVec3::Keyframe(2.0f, Vector3f(1, 0, 0)));
    native.GetPositionCurves().push_back(curve);
    // The curve was pushed straight into the native list, past any setter, so the clip has to be
    // told that its contents changed.
    native.ClipWasModified();
    Transform& root = ObjectModelTesting::MakeTransform("root", nullptr);
    Transform& child = ObjectModelTesting::MakeTransform("child", &root);
    Handle go = static_cast<Handle>(Scripting::ScriptingWrapperFor(&root.GetGameObject()));
    // 1 s is halfway through the 2 s curve from x = 0 to x = 1, so the child stands at 0.5.
    sample(wrapper, go, 1.0f);
    EXPECT_NEAR(child.GetLocalPosition().x, 0.5f, 1e-5f);
    {
        AnimationLogRecorder log;
        // The pose from the call before is the reference: had the NaN been sampled, x would no
        // longer be 0.5.
        sample(wrapper, go, std::numeric_limits<float>::quiet_NaN());
        EXPECT_NEAR(child.GetLocalPosition().x, 0.5f, 1e-5f) << "the pose stays";
        EXPECT_EQ(AnimationLogRecorder::Messages(),
                  std::vector<std::string>{"AnimationClip.SampleAnimation: a time that is not finite was refused."});
    }
    // Another object's wrapper where the game object belongs: refused, nothing posed.
    Handle transform = static_cast<Handle>(Scripting::ScriptingWrapperFor(&root));
    // The time is 2 s on purpose. Had the transform's wrapper been accepted, the child would have
    // moved to x = 1, so finding 0.5 afterwards proves that nothing was posed.
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { sample(wrapper, transform, 2.0f); })
                  .rfind("NullReferenceException", 0),
              0u);
    EXPECT_NEAR(child.GetLocalPosition().x, 0.5f, 1e-5f);
    // The same time with the right object reaches the last key, so it was the object and not the
    // time that was refused.
    sample(wrapper, go, 2.0f);
    EXPECT_NEAR(child.GetLocalPosition().x, 1.0f, 1e-5f);
}
// Events cross as new script objects each way; an array with a null element or a null array
// raises and leaves the clip's events as they were.
TEST_F(AnimationClipScriptTest, EventsThroughTheInternalCalls)
{
    auto* add = LookupInternalCall<void(Handle, const OrvaneEngine::AnimationEvent*)>(
        "OrvaneEngine.AnimationClip::AddEventInternal");
    auto* get = LookupInternalCall<MonoArray*(Handle)>("OrvaneEngine.AnimationClip::GetEventsInternal");
    auto* set = LookupInternalCall<void(Handle, MonoArray*)>("OrvaneEngine.AnimationClip::SetEventsInternal");
    ASSERT_TRUE(add && get && set);
    ::AnimationClip& native = MakeClip("events", true);
    const ScriptRef<OrvaneEngine::AnimationClip> held(OrvaneEngine::AnimationClip::From(&native));
    Handle clip = held.Get();
    // Returns a reference, not a plain pointer, so the caller keeps the event alive while the
    // native side reads it.
    const auto eventAt = [](float time, const char* function)
    {
        ScriptRef<OrvaneEngine::AnimationEvent> event = Scripting::New<OrvaneEngine::AnimationEvent>();
        event->set_time(time);
        event->set_functionName(function);
        return event;
    };
    const ScriptRef<OrvaneEngine::AnimationEvent> step = eventAt(0.5f, "Step");
    add(clip, step.Get());
    step->set_functionName("Changed"); // the clip keeps its own copy
    {
        // The call returns a bare array pointer, so it is put in a reference at once and stays
        // alive while its elements are read.
        const ScriptRef<MonoArray> events(get(clip));
        ASSERT_EQ(events->length, 1u);
        // The array's storage is read as a row of object pointers. Index 0 is valid because the
        // length was asserted just above.
        auto* first = OrvaneEngine::AnimationEvent::From(reinterpret_cast<MonoObject**>(events->data.get())[0]);
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first, step.Get()) << "a new object";
        EXPECT_EQ(first->get_functionName(), "Step");
        EXPECT_EQ(first->get_time(), 0.5f);
    }
    // Setting replaces the whole list: the 'Step' event added earlier is gone, so the clip ends
    // with two events and not three. They are given in time order, 0.25 then 0.75, which leaves
    // 'B' at index 1.
    const ScriptRef<OrvaneEngine::AnimationEvent> a = eventAt(0.25f, "A");
    const ScriptRef<OrvaneEngine::AnimationEvent> b = eventAt(0.75f, "B");
    ScriptingObjectPtr two[] = {a.Get(), b.Get()};
    const ScriptRef<MonoArray> pair(
        Scripting::CreateScriptingArrayFromScriptingObjects(two, 2, OrvaneEngine::EngineClass("AnimationEvent")));
    set(clip, pair.Get());
    ASSERT_EQ(native.GetEvents().size(), 2u);
    EXPECT_EQ(native.GetEvents()[1].functionName, "B");

    // The valid event comes before the null, so a call that cleared the list and filled it while
    // checking would leave one event. The count of two below shows that the refusal comes before
    // any change.
    ScriptingObjectPtr withNull[] = {a.Get(), nullptr};
    const ScriptRef<MonoArray> broken(
        Scripting::CreateScriptingArrayFromScriptingObjects(withNull, 2, OrvaneEngine::EngineClass("AnimationEvent")));
    for (MonoArray* refused : {broken.Get(), static_cast<MonoArray*>(nullptr)})
    {
        EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { set(clip, refused); })
                      .rfind("NullReferenceException", 0),
                  0u);
        EXPECT_EQ(native.GetEvents().size(), 2u);
    }
    EXPECT_EQ(
        ScriptingApiTesting::ScriptExceptionRaisedBy([&] { add(clip, nullptr); }).rfind("NullReferenceException", 0),
        0u);
}
// SetCurve as a script calls it, with the type object of the animated class.
TEST_F(AnimationClipScriptTest, SetCurveThroughTheInternalCallTakesTheTypeObject)
{
    // The arguments after the clip are the path, the type object of the animated class, the
    // property name and the curve.
    auto* setCurve =
        LookupInternalCall<void(Handle, MonoString*, MonoObject*, MonoString*, OrvaneEngine::AnimationCurve*)>(
            "OrvaneEngine.AnimationClip::SetCurve");
    ASSERT_NE(setCurve, nullptr);
    ::AnimationClip& native = MakeClip("curves", true);
    const ScriptRef<OrvaneEngine::AnimationClip> held(OrvaneEngine::AnimationClip::From(&native));
    Handle clip = held.Get();
    // The length is passed without the terminating zero. Each string is held by a reference,
    // because the calls below take bare pointers.
    const auto text = [](const char* value)
    { return ScriptRef<MonoString>(mono_string_new_len(mono_domain_get(), value, std::strlen(value))); };
    const ScriptRef<MonoString> child = text("child");
    const ScriptRef<MonoString> positionX = text("m_LocalPosition.x");
    // Rises from 0 to 1 over 2 seconds. That end time is where the clip length of 2 checked below
    // comes from.
    const ScriptRef<OrvaneEngine::AnimationCurve> line = OrvaneEngine::AnimationCurve::Linear(0, 0, 2, 1);
    MonoObject* transformType = scripting_class_get_object(OrvaneEngine::EngineClass("Transform"));
    ASSERT_NE(transformType, nullptr);

    // A curve for one axis of the position is stored as a position curve under the child's path,
    // not as a float curve.
    setCurve(clip, child.Get(), transformType, positionX.Get(), line.Get());
    ASSERT_EQ(native.GetPositionCurves().size(), 1u);
    EXPECT_EQ(native.GetPositionCurves()[0].path, "child");
    EXPECT_FLOAT_EQ(held->get_length(), 2.0f);
    // Named without the axis. Together with a null curve it removes the entry that was made
    // through the x property.
    const ScriptRef<MonoString> position = text("m_LocalPosition");
    setCurve(clip, child.Get(), transformType, position.Get(), nullptr); // no curve: the whole position goes
    EXPECT_TRUE(native.GetPositionCurves().empty());

    // A null type raises, unlike the unsuitable types further down, which are only logged.
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy(
                  [&] { setCurve(clip, child.Get(), nullptr, positionX.Get(), line.Get()); })
                  .rfind("NullReferenceException", 0),
              0u);

    // A script class with no script asset, and a class that is no engine object.
    MonoClass* scriptClass =
        ManagedClassBuilder(m_TestImage, "Tests", "ClipCurveTarget").Parent(OrvaneEngine::EngineClass("MonoBehaviour"));
    const ScriptRef<MonoString> speed = text("speed");
    struct Refusal
    {
        MonoObject* type;
        const char* message;
    };
    const Refusal refusals[] = {
        {scripting_class_get_object(scriptClass), "The script class couldn't be found"},
        {scripting_class_get_object(OrvaneEngine::EngineClass("AnimationEvent")),
         "Can't assign curve because the type does not inherit from Component."},
    };
    // Each refusal logs a single line and returns without raising. The same path, property and
    // curve are used throughout, so the type alone decides which message appears.
    for (const Refusal& r : refusals)
    {
        SCOPED_TRACE(r.message);
        // A null type would raise and never reach the message under test, so both type objects are
        // checked first.
        ASSERT_NE(r.type, nullptr);
        AnimationLogRecorder log;
        setCurve(clip, child.Get(), r.type, speed.Get(), line.Get());
        EXPECT_EQ(AnimationLogRecorder::Messages(), std::vector<std::string>{r.message});
        // Both lists are checked, because a curve can land in either one depending on its
        // property. The position list was emptied by the removal above.
        EXPECT_TRUE(native.GetFloatCurves().empty());
        EXPECT_TRUE(native.GetPositionCurves().empty());
    }
}
} // namespace AnimationClipScriptTests
