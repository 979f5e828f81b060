// The clip asset in memory: its time range, the run-time curve edits of legacy clips with their
// error texts, change notification, statistics and the human-motion test.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/torvik/Testing/MuscleClipBuilder.h"
#include "Runtime/torvik/animation/clipmuscletransfer.h"

#include <gtest/gtest.h>

#include <memory>

namespace AnimationClipTests
{
using Strings = std::vector<std::string>;

// Edits and queries animation clips in memory and checks the results, the log entries and the
// notifications. Clips come empty from MakeClip and are filled through SetCurve, through runtime
// events, with a muscle clip or by changing the curve lists directly. The notification test has
// two listeners, a component that hears motion messages and a static clip callback. Both append to
// the shared s_Order, so one list shows who was told first; the test clears it before each step it
// looks at. Refused edits are checked through a log recorder that is created before the call.
std::vector<std::string> s_Order;

// A user of motions (as controllers and animators are): records the motion messages it hears.
class MotionUserRecorder : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(MotionUserRecorder, Orvane::Component, 17, "MotionUserRecorder")
public:
    MotionUserRecorder(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    static void InitializeClass()
    {
        Orvane::GameObject::RegisterMessageHandler(kClassID, kDidModifyMotion, &Heard<0>,
                                                   MessageIdentifier::kNoParameter);
        Orvane::GameObject::RegisterMessageHandler(kClassID, kDidDeleteMotion, &Heard<1>,
                                                   MessageIdentifier::kNoParameter);
    }
    // One template gives both handlers; the argument tells them apart, since the body looks at
    // nothing it is passed.
    template<int kDeleted>
    static void Heard(void*, int, MessageData&)
    {
        s_Order.push_back(kDeleted ? "user deleted" : "user modified");
    }
};
ORVANE_IMPLEMENT_OBJECT(MotionUserRecorder, false)

void RegisterClipTestClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    RegisterInitializeClassCallback(MotionUserRecorder::kClassID, &MotionUserRecorder::RegisterClass,
                                    &MotionUserRecorder::InitializeClass, nullptr, nullptr);
}

class AnimationClipTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    // Replaces the base SetUp instead of calling it, because the object model has to start with
    // the registration function that also adds MotionUserRecorder.
    void SetUp() override
    {
        ObjectModelTesting::Journal().clear();
        ObjectModelTesting::StartObjectModel(&RegisterClipTestClasses);
    }
    void TearDown() override
    {
        // The callback is static and would outlast the test. The one set below reads s_Observed,
        // which is null again by the end of its test, so it must be gone before the base tears the
        // object model down.
        AnimationClip::SetDidModifyClipCallback(nullptr);
        ObjectModelTest::TearDown();
    }
    // Legacy is the default because SetCurve refuses other clips at run time.
    AnimationClip& MakeClip(bool legacy = true)
    {
        auto* clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        clip->SetLegacy(legacy);
        return *clip;
    }
    // The arguments are times, not values: the curve goes from 0 at the first time to 1 at the
    // second, so Line(0.5f, 3.0f) has its keys at 0.5 and 3.
    static AnimationCurve Line(float from, float to)
    {
        AnimationCurve curve;
        curve.AddKey(AnimationCurve::Keyframe(from, 0));
        curve.AddKey(AnimationCurve::Keyframe(to, 1));
        return curve;
    }
};

TEST_F(AnimationClipTest, TheRangeCoversCurvesKeysAndEvents)
{
    AnimationClip& fresh = MakeClip();
    EXPECT_EQ(fresh.GetRange(), (std::pair<float, float>(0, 0))); // nothing announced yet

    AnimationClip& empty = MakeClip();
    empty.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(empty.GetRange(), (std::pair<float, float>(0, 1)));
    EXPECT_EQ(empty.GetLength(), 1.0f);

    AnimationClip& oneEvent = MakeClip();
    AnimationEvent event;
    event.time = 2.5f;
    // A single event sets both ends: the range starts and stops at 2.5 and does not reach back to
    // 0.
    oneEvent.AddRuntimeEvent(event);
    EXPECT_EQ(oneEvent.GetRange(), (std::pair<float, float>(2.5f, 2.5f)));

    AnimationClip& references = MakeClip();
    references.SetSampleRate(30);
    AnimationClip::PPtrCurve switches;
    switches.curve.push_back({0.0f, {}});
    switches.curve.push_back({1.0f, {}});
    references.GetPPtrCurves().push_back(switches);
    // The curve list was changed directly, so the clip must be told; SetCurve and AddRuntimeEvent
    // need no such call.
    references.ClipWasModified();
    EXPECT_EQ(references.GetRange().first, 0.0f);
    // The last reference key holds for one more sample: at 30 per second a key at 1 ends at 1 +
    // 1/30, about 1.033. Float curves get no such extension, as the next clip shows.
    EXPECT_FLOAT_EQ(references.GetRange().second, 1.0f + 1.0f / 30.0f);

    AnimationClip& floats = MakeClip();
    const AnimationCurve line = Line(0.5f, 3.0f);
    floats.SetCurve("", 23, {}, "m_Intensity", &line, true, true);
    EXPECT_EQ(floats.GetRange(), (std::pair<float, float>(0.5f, 3.0f)));
}

TEST_F(AnimationClipTest, SetCurveChoosesTheKindAndLogsWhatItRefuses)
{
    const AnimationCurve line = Line(0, 1);
    // The arguments of one SetCurve call, then the expected error and the number of curves of each
    // kind afterwards. remove passes a null curve.
    struct Case
    {
        bool legacy;
        int classID;
        const char* attribute;
        bool remove;
        const char* error; // empty: no log entry
        int rotations, eulers, positions, scales, floats;
    };
    // The kind follows from class and attribute together. On class 4 m_LocalPosition gives a
    // position curve, on class 224 a float curve, while localRotation on 224 still gives a
    // rotation curve. An unknown component such as m_LocalPosition.q logs an error, yet a position
    // curve is there afterwards. Asking to remove a single component of a transform curve is
    // refused with an error.
    const Case cases[] = {
        {false, 4, "m_LocalPosition.x", false,
         "Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips", 0, 0, 0, 0, 0},
        {true, -1, "m_LocalPosition.x", false, "Can't assign curve because the type does not inherit from Component.",
         0, 0, 0, 0, 0},
        {true, 224, "localRotation.w", false, "", 1, 0, 0, 0, 0},
        {true, 4, "m_LocalEulerAngles.z", false, "", 0, 1, 0, 0, 0},
        {true, 4, "m_LocalPosition.y", false, "", 0, 0, 1, 0, 0},
        {true, 224, "m_LocalPosition.x", false, "", 0, 0, 0, 0, 1},
        {true, 4, "localScale.x", false, "", 0, 0, 0, 1, 0},
        {true, 4, "m_LocalPosition.q", false,
         "Can't assign curve because m_LocalPosition.q is not a valid Transform property.", 0, 0, 1, 0, 0},
        {true, 4, "m_LocalRotation.w", true,
         "Can't remove individual animation rotation curve m_LocalRotation.w you must remove the entire animation "
         "curve "
         "with m_LocalRotation.",
         0, 0, 0, 0, 0},
        {true, 4, "m_LocalEulerAngles.x", true,
         "Can't remove individual rotation animation curve m_LocalEulerAngles.x you must remove the entire animation "
         "curve with m_LocalEuler.",
         0, 0, 0, 0, 0},
        {true, 4, "m_LocalPosition.x", true,
         "Can't remove individual position animation curve m_LocalPosition.x you must remove the entire animation "
         "curve with m_LocalPosition.",
         0, 0, 0, 0, 0},
        {true, 4, "m_LocalScale.x", true,
         "Can't remove individual scale animation curve m_LocalScale.x you must remove the entire animation curve with "
         "m_LocalScale.",
         0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.attribute) + " on " + std::to_string(c.classID));
        AnimationClip& clip = MakeClip(c.legacy);
        AnimationLogRecorder log;
        clip.SetCurve("Body/Arm", c.classID, {}, c.attribute, c.remove ? nullptr : &line, true, true);
        if (c.error[0] == '\0')
            EXPECT_TRUE(AnimationLogRecorder::Entries().empty());
        else
        {
            ASSERT_EQ(AnimationLogRecorder::Entries().size(), 1u);
            EXPECT_EQ(AnimationLogRecorder::Entries()[0].message, c.error);
            EXPECT_EQ(AnimationLogRecorder::Entries()[0].mode, kLogModeError);
        }
        EXPECT_EQ(clip.GetRotationCurves().size(), size_t(c.rotations));
        EXPECT_EQ(clip.GetEulerCurves().size(), size_t(c.eulers));
        EXPECT_EQ(clip.GetPositionCurves().size(), size_t(c.positions));
        EXPECT_EQ(clip.GetScaleCurves().size(), size_t(c.scales));
        EXPECT_EQ(clip.GetFloatCurves().size(), size_t(c.floats));
    }
}

TEST_F(AnimationClipTest, SetCurveCombinesComponentsAndRemovesWholeCurves)
{
    AnimationClip& clip = MakeClip();
    AnimationCurve line = Line(0, 1);
    line.SetPreInfinity(1);  // stored 2
    line.SetPostInfinity(4); // stored 0
    // Setting w alone creates a whole quaternion curve: its w follows the line from 0 to 1, and x,
    // which was not given, is 0.
    clip.SetCurve("Arm", 4, {}, "localRotation.w", &line, true, true);
    ASSERT_EQ(clip.GetRotationCurves().size(), 1u);
    const AnimationCurveQuat& rotation = clip.GetRotationCurves()[0].curve;
    ASSERT_EQ(rotation.GetKeyCount(), 2);
    EXPECT_EQ(rotation.GetKey(1).value.w, 1.0f);
    EXPECT_EQ(rotation.GetKey(0).value.x, 0.0f);
    EXPECT_EQ(rotation.GetInternalPostInfinity(), 2); // only component x takes the wrap modes

    // Here x is set, so the wrap mode of the line reaches the curve: the stored post-infinity is
    // 0, where the rotation curve kept 2.
    clip.SetCurve("Arm", 4, {}, "m_LocalScale.x", &line, true, true);
    const AnimationCurveVec3& scale = clip.GetScaleCurves()[0].curve;
    EXPECT_EQ(scale.GetKey(0).value.y, 1.0f); // the others default to 1
    EXPECT_EQ(scale.GetInternalPostInfinity(), 0);

    AnimationLogRecorder log;
    clip.SetCurve("Leg", 4, {}, "m_LocalScale", nullptr, true, true); // no such path: nothing happens
    // Naming the property without a component removes the entire curve and logs nothing, where
    // "m_LocalScale.x" would be refused.
    clip.SetCurve("Arm", 4, {}, "m_LocalScale", nullptr, true, true);
    EXPECT_TRUE(clip.GetScaleCurves().empty());
    EXPECT_TRUE(AnimationLogRecorder::Entries().empty());

    clip.SetCurve("Arm", 23, {}, "m_Intensity", &line, true, true);
    const AnimationCurve steeper = Line(0, 2);
    // The same path, class and attribute replace the curve: one remains, and its last key lies at
    // 2 instead of 1.
    clip.SetCurve("Arm", 23, {}, "m_Intensity", &steeper, true, true);
    ASSERT_EQ(clip.GetFloatCurves().size(), 1u);
    EXPECT_EQ(clip.GetFloatCurves()[0].curve.GetKey(1).time, 2.0f);
    clip.SetCurve("Arm", 23, {}, "m_Intensity", nullptr, true, true);
    EXPECT_TRUE(clip.GetFloatCurves().empty());
}

// The callback below has no captures, so it reaches the clip through this variable. Its own clip
// argument will not do, since that is null during cleanup.
AnimationClip* s_Observed = nullptr;

TEST_F(AnimationClipTest, ChangesReachUsersThenTheCacheThenTheCallback)
{
    AnimationClip& clip = MakeClip();
    Orvane::GameObject& go = CreateGameObject("user", "Transform", nullptr);
    UserList users(AddComponentUnchecked(go, MotionUserRecorder::kClassID, nullptr));
    clip.AddSelfToDependencies(users);
    EXPECT_EQ(users.GetSize(), 1u);
    EXPECT_EQ(clip.GetUserList().GetSize(), 1u);
    // Gives the clip the range (0, 1) before anything changes; without a cached value the callback
    // could not show that the cache was dropped.
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(clip.GetRange(), (std::pair<float, float>(0, 1))); // cached
    s_Order.clear();
    s_Observed = &clip;
    AnimationClip::SetDidModifyClipCallback(
        [](AnimationClip* changed, AnimationStateList&)
        {
            // By the callback the users have heard and the range cache is dropped: an event at 1
            // gives (1, 1), where the cached range was (0, 1).
            const std::pair<float, float> range = s_Observed->GetRange();
            s_Order.push_back(std::string(changed != nullptr ? "callback" : "callback null") + " range " +
                              std::to_string(range.first) + " " + std::to_string(range.second));
        });
    AnimationEvent event;
    event.time = 1;
    clip.AddRuntimeEvent(event);
    EXPECT_EQ(s_Order, (Strings{"user modified", "callback range 1.000000 1.000000"}));

    // A rename reaches only the users (once for one change); the continuity pass only the states.
    s_Order.clear();
    clip.SetName("walk");
    // The name is the same as before, so this call sends nothing.
    clip.SetName("walk");
    EXPECT_EQ(s_Order, (Strings{"user modified"}));
    s_Order.clear();
    clip.EnsureQuaternionContinuity();
    EXPECT_EQ(s_Order, (Strings{"callback range 1.000000 1.000000"}));

    s_Order.clear();
    // Cleanup runs the callback first, with a null clip, and tells the users after it, the reverse
    // of an ordinary change. It also breaks the link to the users, whose list is empty afterwards.
    clip.MainThreadCleanup();
    EXPECT_EQ(s_Order, (Strings{"callback null range 1.000000 1.000000", "user deleted"}));
    EXPECT_EQ(users.GetSize(), 0u);
    s_Observed = nullptr;
}

TEST_F(AnimationClipTest, EventsStayInTimeOrderAndEqualTimesGoFirst)
{
    AnimationClip& clip = MakeClip();
    AnimationClip::Events events(3);
    events[0].time = 2;
    events[1].time = 0.5f;
    events[2].time = 1;
    events[2].functionName = "old";
    // The events go in out of order: 2, 0.5, 1. After the insert below the list must read 0.5,
    // new, old, 2, with the added event ahead of the one already at time 1.
    clip.SetRuntimeEvents(events);
    AnimationEvent added;
    added.time = 1;
    added.functionName = "new";
    clip.AddRuntimeEvent(added);
    ASSERT_EQ(clip.GetEvents().size(), 4u);
    EXPECT_EQ(clip.GetEvents()[1].functionName, "new");
    EXPECT_EQ(clip.GetEvents()[2].functionName, "old");
    EXPECT_EQ(clip.GetEvents()[3].time, 2.0f);
}

TEST_F(AnimationClipTest, SampleRateBelowTheLimitIsRefusedWithAnOrdinaryMessage)
{
    AnimationClip& clip = MakeClip();
    AnimationLogRecorder log;
    clip.SetSampleRate(0);
    EXPECT_EQ(clip.GetSampleRate(), 60.0f);
    ASSERT_EQ(AnimationLogRecorder::Entries().size(), 1u);
    EXPECT_EQ(AnimationLogRecorder::Entries()[0].message, "Framerate of 0 or less is not allowed");
    EXPECT_EQ(AnimationLogRecorder::Entries()[0].mode, kLogModeLog);
    EXPECT_EQ(AnimationLogRecorder::Entries()[0].instanceID, clip.GetInstanceID());
    clip.SetSampleRate(0.00001f);
    EXPECT_EQ(clip.GetSampleRate(), 0.00001f);
}

TEST_F(AnimationClipTest, StatisticsCountTheBindingsAndTheCurveParts)
{
    AnimationClip& clip = MakeClip(false);
    auto* constant = torvik::animation::CreateDefaultClipMuscleConstant(clip.GetClipAllocator());
    // The memory comes from the clip's own allocator, so the object is constructed in place and
    // must not be deleted here.
    void* memory = clip.GetClipAllocator().Allocate(sizeof(torvik::animation::Clip), alignof(torvik::animation::Clip));
    auto* curves = new (memory) torvik::animation::Clip();
    curves->m_ConstantClip.curveCount = 2;
    curves->m_DenseClip.m_CurveCount = 3;
    curves->m_StreamedClip.curveCount = 5;
    constant->m_Clip.Set(curves);
    clip.SetMuscleClip(constant, 100);
    auto bind = [](uint32_t attribute, int classID, uint8_t custom, bool reference)
    {
        OrvaneEngine::Animation::GenericBinding b;
        b.attribute = attribute;
        b.classID = classID;
        b.customType = custom;
        b.isPPtrCurve = reference;
        return b;
    };
    auto& bindings = clip.GetBindingConstant().genericBindings;
    // Eight bindings go in and seven are counted below, one for each kind. The one on class 95
    // also makes the clip a human motion.
    for (const OrvaneEngine::Animation::GenericBinding& b :
         {bind(1, 4, 0, false), bind(2, 4, 0, false), bind(3, 4, 0, false), bind(4, 4, 0, false), bind(9, 4, 0, false),
          bind(7, 212, 0, true), bind(42, 95, OrvaneEngine::Animation::kBindMuscle, false), bind(99, 23, 0, false)})
        bindings.push_back(b);
    AnimationClipStats stats;
    clip.GetStats(stats);
    EXPECT_EQ(stats.size, 100);
    EXPECT_EQ(stats.positionCurves, 1);
    EXPECT_EQ(stats.quaternionCurves, 1);
    EXPECT_EQ(stats.scaleCurves, 1);
    EXPECT_EQ(stats.eulerCurves, 1);
    EXPECT_EQ(stats.pptrCurves, 1);
    EXPECT_EQ(stats.muscleCurves, 1);
    EXPECT_EQ(stats.genericCurves, 1);
    // The total counts values, not bindings: 3 for a position, 4 for a quaternion, 3 each for
    // scale and Euler angles and 1 for each of the others, 16 in all.
    EXPECT_EQ(stats.totalCurves, 3 + 4 + 3 + 3 + 1 + 1 + 1);
    // These three come from the parts of the muscle clip, with 2, 3 and 5 curves, and not from the
    // bindings, so they need not add up to 16.
    EXPECT_EQ(stats.constantCurves, 2);
    EXPECT_EQ(stats.denseCurves, 3);
    EXPECT_EQ(stats.streamCurves, 5);
    EXPECT_TRUE(clip.IsHumanMotion()); // a binding of class 95

    clip.ClearCurves(); // drops the muscle clip
    EXPECT_EQ(clip.GetRuntimeAsset(), nullptr);
    clip.GetStats(stats);
    EXPECT_EQ(stats.totalCurves, 0);
    EXPECT_FALSE(clip.IsHumanMotion());
}

// Both the class and the channel matter: channel 14 counts on class 95 but not on class 23, and on
// class 95 "RootT.y" alone is not enough.
TEST_F(AnimationClipTest, HumanMotionByFloatCurveNeedsAChannelPastTheRoot)
{
    const AnimationCurve line = Line(0, 1);
    AnimationClip& root = MakeClip();
    root.SetCurve("", 95, {}, "RootT.y", &line, true, true);
    EXPECT_FALSE(root.IsHumanMotion());
    AnimationClip& goal = MakeClip();
    goal.SetCurve("", 95, {}, torvik::animation::GetMuscleClipChannelName(14), &line, true, true);
    EXPECT_TRUE(goal.IsHumanMotion());
    AnimationClip& other = MakeClip();
    other.SetCurve("", 23, {}, torvik::animation::GetMuscleClipChannelName(14), &line, true, true);
    EXPECT_FALSE(other.IsHumanMotion());
}
// Which clips the animator plays and which drive a humanoid through muscles, with the warning
// each refused clip gives when asked for one.
TEST_F(AnimationClipTest, RetargetableClipsAreAnimatorClipsWithHumanoidMuscleCurves)
{
    using torvik_testing::MuscleClipBuilder;
    // What the clip is given to play: nothing, a built muscle clip, or a humanoid float curve with
    // no muscle clip behind it.
    enum class Data
    {
        kNone,
        kMuscleClip,
        kHumanoidCurvesWithoutMuscleClip,
    };
    struct Case
    {
        const char* name;
        bool legacy;
        std::vector<std::string> channels; // of the muscle clip; "" a generic curve
        Data data;
        bool animatorMotion;
        bool retargetable;
        const char* warning; // null: none
    };
    // Root and motion channels alone do not make a clip retargetable; in the table it takes a
    // muscle channel such as 42 or 100. The warning tells three reasons apart: a legacy clip, a
    // muscle clip missing although the curves are humanoid, and no humanoid muscles at all, which
    // also covers an empty clip.
    const Case cases[] = {
        {"generic",
         false,
         {"", ""},
         Data::kMuscleClip,
         true,
         false,
         "AnimationClip 'generic' can't be retargeted: it animates no humanoid muscles."},
        {"humanoid",
         false,
         {"RootT.x", "RootQ.w", torvik::animation::GetMuscleClipChannelName(42)},
         Data::kMuscleClip,
         true,
         true,
         nullptr},
        {"finger", false, {torvik::animation::GetMuscleClipChannelName(100)}, Data::kMuscleClip, true, true, nullptr},
        {"root motion",
         false,
         {"MotionT.x", "MotionT.z", "MotionQ.w", ""},
         Data::kMuscleClip,
         true,
         false,
         "AnimationClip 'root motion' can't be retargeted: it animates no humanoid muscles."},
        {"body root only",
         false,
         {"RootT.y", "RootQ.w"},
         Data::kMuscleClip,
         true,
         false,
         "AnimationClip 'body root only' can't be retargeted: it animates no humanoid muscles."},
        {"empty",
         false,
         {},
         Data::kNone,
         true,
         false,
         "AnimationClip 'empty' can't be retargeted: it animates no humanoid muscles."},
        {"missing",
         false,
         {},
         Data::kHumanoidCurvesWithoutMuscleClip,
         true,
         false,
         "AnimationClip 'missing' can't be retargeted: its muscle clip is missing."},
        {"legacy",
         true,
         {},
         Data::kNone,
         false,
         false,
         "AnimationClip 'legacy' can't be retargeted: it is a legacy clip."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationClip& clip = MakeClip(c.legacy);
        clip.SetName(c.name);
        // Declared outside the branch because the clip goes on using the constant that the builder
        // owns. It must live until the end of the pass, where the clip lets go of it.
        std::unique_ptr<MuscleClipBuilder> builder;
        if (c.data == Data::kMuscleClip)
        {
            builder = std::make_unique<MuscleClipBuilder>(0.0f, 1.0f, 10.0f);
            for (const std::string& channel : c.channels)
            {
                if (channel.empty())
                    builder->Curve([](float t) { return t; });
                else
                {
                    // Channel names are looked up by their CRC-32. A name that is no known channel
                    // stops the test here rather than changing what the case stands for.
                    ASSERT_GE(torvik::animation::FindMuscleIndex(torvik::crc32(channel.c_str())), 0) << channel;
                    builder->Channel(channel, [](float t) { return t * 0.5f; });
                }
            }
            builder->Build();
            clip.SetMuscleClip(builder->constant.get(), 100);
            ASSERT_NE(clip.GetRuntimeAsset(), nullptr);
        }
        else if (c.data == Data::kHumanoidCurvesWithoutMuscleClip)
        {
            // As a clip whose stored muscle clip was refused: its muscle curves stay, nothing plays them.
            AnimationClip::FloatCurve record;
            record.classID = 95;
            record.attribute = torvik::animation::GetMuscleClipChannelName(42);
            record.curve = Line(0, 1);
            clip.GetFloatCurves().push_back(record);
            ASSERT_EQ(clip.GetRuntimeAsset(), nullptr);
        }
        EXPECT_EQ(clip.IsAnimatorMotion(), c.animatorMotion);
        {
            // The inner block ends this recorder before the next one is created. The same question
            // without the warning flag must give the same answer and log nothing.
            AnimationLogRecorder quiet;
            EXPECT_EQ(clip.ValidateIfRetargetable(false), c.retargetable);
            EXPECT_TRUE(AnimationLogRecorder::Entries().empty()) << "no warning was asked for";
        }
        AnimationLogRecorder log;
        EXPECT_EQ(clip.ValidateIfRetargetable(true), c.retargetable);
        if (c.warning == nullptr)
            EXPECT_TRUE(AnimationLogRecorder::Entries().empty());
        else
        {
            ASSERT_EQ(AnimationLogRecorder::Entries().size(), 1u);
            EXPECT_EQ(AnimationLogRecorder::Entries()[0].message, c.warning);
            EXPECT_EQ(AnimationLogRecorder::Entries()[0].mode, kLogModeScriptWarning);
            EXPECT_EQ(AnimationLogRecorder::Entries()[0].instanceID, clip.GetInstanceID());
        }
        // The pointer is taken back before builder is destroyed at the end of the pass; otherwise
        // the clip would be left with a dangling constant.
        clip.SetMuscleClip(nullptr, 0);
    }
}
} // namespace AnimationClipTests
