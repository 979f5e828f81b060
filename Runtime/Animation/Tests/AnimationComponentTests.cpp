// The Animation component: playing, cross-fading, queuing, stopping and its error texts.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace AnimationComponentTests
{
using ObjectModelTesting::MakeTransform;

// Each test drives one Animation component on "root" and reads the result from the states or from
// the x position of "child". The clips address the child by path, so that position shows which
// clip was sampled and at what time.
class AnimationComponentTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the objects below are created in the world it
        // prepares.
        ObjectModelTest::SetUp();
        m_Root = &MakeTransform("root", nullptr, "Animation");
        m_Child = &MakeTransform("child", m_Root);
        m_Animation = &ObjectModelTesting::Get<Animation>(m_Root->GetGameObject());
    }

    // A clip of one second moving the child along x from `from` to `from + 1`.
    AnimationClip& AddClip(const std::string& name, int wrapMode, float from = 0.0f, int layer = 0)
    {
        // The clip is finished before the component sees it. The legacy mark in particular must be
        // set by then, since AddClip on the component refuses a clip without it.
        auto* clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        clip->SetLegacy(true);
        clip->SetName(name.c_str());
        clip->SetWrapMode(wrapMode);
        AnimationClip::Vector3Curve curve;
        curve.path = "child";
        curve.curve.AddKey(AnimationCurveVec3::Keyframe(0.0f, Vector3f(from, 0, 0)));
        curve.curve.AddKey(AnimationCurveVec3::Keyframe(1.0f, Vector3f(from + 1.0f, 0, 0)));
        clip->GetPositionCurves().push_back(curve);
        // The curve was pushed straight into the clip's own list, so the clip is told of the
        // change before anything plays it.
        clip->ClipWasModified();
        m_Animation->AddClip(*clip, name);
        // The layer belongs to the state and not to the clip, and the state exists only once the
        // component has taken the clip. That is why it is set last.
        if (AnimationState* state = m_Animation->GetState(name))
            state->SetLayer(layer);
        return *clip;
    }
    AnimationState& State(const std::string& name)
    {
        AnimationState* state = m_Animation->GetState(name);
        EXPECT_NE(state, nullptr) << name;
        return *state;
    }
    void Advance(double dt)
    {
        // UpdateAnimation takes the absolute time, so the steps are summed here. Advance(0.0)
        // therefore runs an update without moving time on.
        m_Time += dt;
        m_Animation->UpdateAnimation(m_Time);
    }

    Transform* m_Root = nullptr;
    Transform* m_Child = nullptr;
    Animation* m_Animation = nullptr;
    double m_Time = 0.0;
};

TEST_F(AnimationComponentTest, CrossFadeStopsOthersAtOnceUpToAMillisecondAndFadesThemAbove)
{
    // The two lengths lie on either side of the limit: 0.001 s still counts as an immediate
    // switch, 0.0011 s is a real fade. Both rounds use the same component and clip names, so the
    // states are looked up again by name in each.
    for (const float length : {0.001f, 0.0011f})
    {
        AddClip("a", kWrapModeLoop);
        AddClip("b", kWrapModeLoop);
        m_Animation->Play("a", 0);
        m_Animation->CrossFade("b", length, 0);
        AnimationState& a = State("a");
        if (length <= 0.001f)
        {
            EXPECT_FALSE(a.GetEnabled()) << length;
            EXPECT_EQ(a.GetWeight(), 0.0f) << length;
        }
        else
        {
            // While it fades, the old state has to stay enabled so that it can still contribute.
            // Only its target weight is zero at this point.
            EXPECT_TRUE(a.GetEnabled()) << length;
            EXPECT_TRUE(a.IsFading()) << length;
            EXPECT_EQ(a.GetTargetWeight(), 0.0f) << length;
        }
        EXPECT_TRUE(State("b").GetEnabled());
    }
}

TEST_F(AnimationComponentTest, PlayModeZeroKeepsOtherLayersAndModeFourStopsThem)
{
    // "base" is alone on layer 0, while "top" and "top2" share layer 1. This lets one test
    // separate stopping within a layer from stopping across layers.
    AddClip("base", kWrapModeLoop, 0.0f, 0);
    AddClip("top", kWrapModeLoop, 0.0f, 1);
    AddClip("top2", kWrapModeLoop, 0.0f, 1);
    m_Animation->Play("base", 0);
    m_Animation->Play("top", 0);
    EXPECT_TRUE(State("base").GetEnabled());
    EXPECT_TRUE(State("top").GetEnabled());
    // Mode 0 stops only states on the layer of the clip being played: "top2" ends "top", its
    // neighbour on layer 1, and leaves "base" on layer 0 running.
    m_Animation->Play("top2", 0);
    EXPECT_FALSE(State("top").GetEnabled());
    EXPECT_TRUE(State("base").GetEnabled());
    // With all layers included, starting "top" ends its neighbour "top2" and also "base" one layer
    // below.
    m_Animation->Play("top", Animation::kPlayAllLayers);
    EXPECT_FALSE(State("base").GetEnabled());
    EXPECT_FALSE(State("top2").GetEnabled());
    EXPECT_TRUE(m_Animation->IsPlaying("top"));
}

TEST_F(AnimationComponentTest, AQueuedCloneStartsWhenTheOnceStateStopsAndIsDeletedAfterItFinishes)
{
    AddClip("once", kWrapModeOnce);
    // The first clip moves the child from 0 to 1 and the second from 10 to 11. The ranges do not
    // overlap, so the position alone tells which of them was sampled.
    AddClip("next", kWrapModeOnce, 10.0f);
    m_Animation->Play("once", 0);
    // The third argument is the queue mode: 0 waits for the playing states to end, while 1, used
    // in a later test, starts the clone at once.
    AnimationState* clone = m_Animation->QueueCrossFade("next", 0.0f, 0, 0);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), "next - Queued Clone");
    EXPECT_EQ(clone->GetParentName(), "next");
    EXPECT_TRUE(m_Animation->IsPlaying());
    Advance(0.5);
    EXPECT_FALSE(clone->GetEnabled());
    EXPECT_NEAR(m_Child->GetLocalPosition().x, 0.5f, 1e-5f);
    // The total is now 0.5 + 0.6 = 1.1 s, just past the end of the one-second clip, so this single
    // update has to both stop it and start the clone.
    Advance(0.6);
    // The once state stopped in this update and the clone took over in the same one.
    EXPECT_FALSE(State("once").GetEnabled());
    EXPECT_TRUE(clone->GetEnabled());
    // The state named "next" was never started itself. The answer is true because a playing clone
    // counts under its parent's name.
    EXPECT_TRUE(m_Animation->IsPlaying("next"));
    // The stopped state keeps a trace of weight for this one sample.
    EXPECT_NEAR(m_Child->GetLocalPosition().x, 10.0f, 1e-3f);
    // The loop is bounded at ten steps, 3 s in all for a clip of one second, so a clone that never
    // stops fails the assertion below and does not hang the test.
    for (int i = 0; i < 10 && clone->GetEnabled(); ++i)
        Advance(0.3);
    // The clone passed its end and stopped; it is deleted in the following update.
    ASSERT_FALSE(clone->GetEnabled());
    // The clone still exists at this point, so comparing the pointer is valid. After the next
    // update it has been deleted, and the checks then go by name and by count only.
    EXPECT_EQ(m_Animation->GetState("next - Queued Clone"), clone);
    const size_t before = m_Animation->GetStates().size();
    Advance(0.1);
    EXPECT_EQ(m_Animation->GetStates().size(), before - 1);
    EXPECT_EQ(m_Animation->GetState("next - Queued Clone"), nullptr);
    EXPECT_FALSE(m_Animation->IsPlaying("next"));
}

TEST_F(AnimationComponentTest, AQueuedClipNeverStartsBehindALoopUntilItIsStopped)
{
    AddClip("loop", kWrapModeLoop);
    AddClip("next", kWrapModeOnce);
    m_Animation->Play("loop", 0);
    AnimationState* clone = m_Animation->QueueCrossFade("next", 0.0f, 0, 0);
    ASSERT_NE(clone, nullptr);
    // Ten steps of 0.4 s make 4 s, four full rounds of the loop. The end of a round is not a stop,
    // so the clone has to stay in the queue.
    for (int i = 0; i < 10; ++i)
        Advance(0.4);
    EXPECT_FALSE(clone->GetEnabled());
    EXPECT_EQ(m_Animation->GetQueue().size(), 1u);
    m_Animation->Stop("loop");
    // Stopping the loop does not start the clone by itself; the queue is looked at in the next
    // update.
    Advance(0.1);
    EXPECT_TRUE(clone->GetEnabled());
    EXPECT_TRUE(m_Animation->GetQueue().empty());
}

TEST_F(AnimationComponentTest, StoppingByNameStopsTheClonesAndEmptiesTheirQueue)
{
    AddClip("a", kWrapModeOnce);
    AddClip("b", kWrapModeOnce);
    m_Animation->Play("a", 0);
    // One clone of "b" waits in the queue and a second one, with queue mode 1, is already playing.
    // Stop("b") has to reach both, although neither carries the plain name "b".
    m_Animation->QueueCrossFade("b", 0.0f, 0, 0);
    AnimationState* started = m_Animation->QueueCrossFade("b", 0.0f, 1, 0);
    ASSERT_NE(started, nullptr);
    EXPECT_TRUE(started->GetEnabled());
    m_Animation->Stop("b");
    EXPECT_FALSE(started->GetEnabled());
    EXPECT_TRUE(m_Animation->GetQueue().empty());
    EXPECT_FALSE(m_Animation->IsPlaying("b"));
}

TEST_F(AnimationComponentTest, UnknownNamesForeignStatesAndMissingDefaultsLogWithTheirContext)
{
    AddClip("a", kWrapModeOnce);
    // This state is named but never attached to a component, so each call that takes a state
    // directly has to notice that it does not belong here.
    AnimationState foreign;
    foreign.SetName("stray");
    // The recorder starts after the clip was added, so its list holds only what the calls below
    // log.
    AnimationLogRecorder log;
    EXPECT_FALSE(m_Animation->Play("missing", 0));
    m_Animation->CrossFade(foreign, 0.2f, 0, true);
    m_Animation->Blend(foreign, 0.5f, 0.2f);
    EXPECT_EQ(m_Animation->QueueCrossFade(foreign, 0.2f, 0, 0), nullptr);
    EXPECT_FALSE(m_Animation->Play(0)); // no default clip: silent
    auto* other =
        static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    other->SetLegacy(true);
    // The clip becomes the default without being added to the component's list. That is a
    // different case from having no default at all, and it is the one that logs.
    m_Animation->SetClip(PPtr<AnimationClip>(other));
    EXPECT_FALSE(m_Animation->Play(0));

    const std::string notFound =
        "The animation state missing could not be played because it couldn't be found!\nPlease attach an "
        "animation clip with the name 'missing' or call this function only for existing animations.";
    const std::string notAttached =
        "The animation state stray could not be played because it is not attached to the animation component!\nYou "
        "have to provide an animation state that is attached to the same animation component.";
    // Six calls give five messages: one for the unknown name, three for the foreign state, none
    // for the missing default and one for the default that is not in the list.
    const std::vector<std::string> expected{notFound, notAttached, notAttached, notAttached,
                                            "Default clip could not be found in attached animations list."};
    EXPECT_EQ(AnimationLogRecorder::Messages(), expected);
    for (const AnimationLogRecorder::Entry& entry : AnimationLogRecorder::Entries())
        EXPECT_EQ(entry.instanceID, m_Animation->GetInstanceID()) << entry.message;
    // The unlisted default is logged as a plain message, whereas the unknown name at the front is
    // an error.
    EXPECT_EQ(AnimationLogRecorder::Entries().back().mode, kLogModeLog);
    EXPECT_EQ(AnimationLogRecorder::Entries().front().mode, kLogModeError);
}

TEST_F(AnimationComponentTest, ANonLegacyClipIsRefusedWithAWarningOnTheClip)
{
    // The clip is built by hand because the fixture's AddClip marks its clips as legacy.
    auto* clip =
        static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    clip->SetLegacy(false);
    clip->SetName("modern");
    AnimationLogRecorder log;
    m_Animation->AddClip(*clip, "modern");
    EXPECT_EQ(m_Animation->GetClipCount(), 0);
    ASSERT_EQ(AnimationLogRecorder::Entries().size(), 1u);
    EXPECT_EQ(AnimationLogRecorder::Entries()[0].message,
              "The AnimationClip 'modern' used by the Animation component 'root' must be marked as Legacy.");
    // The component's name appears in the text, but the context object is the clip, since that is
    // where the mark has to be set.
    EXPECT_EQ(AnimationLogRecorder::Entries()[0].instanceID, clip->GetInstanceID());
}

TEST_F(AnimationComponentTest, RewindSyncLayersAndRemovingAClipWhilePlaying)
{
    AddClip("a", kWrapModeLoop);
    AddClip("b", kWrapModeLoop);
    m_Animation->Play("a", 0);
    // Blend adds "b" without stopping "a", so two states run on layer 0 and there is something to
    // synchronise.
    m_Animation->Blend("b", 1.0f, 0.0f);
    State("b").SetTime(0.5f);
    State("a").SetTime(0.1f);
    m_Animation->SyncLayer(0);
    // A step of zero lets the update work on the synchronised times without moving them further.
    // The check asks only that both states agree, not which time they agree on.
    Advance(0.0);
    EXPECT_NEAR(State("a").GetTime(), State("b").GetTime(), 1e-5);
    m_Animation->Rewind();
    EXPECT_EQ(State("a").GetTime(), 0.0);
    // The clip is fetched while the state still exists, because once the clip is removed the name
    // no longer leads to a state.
    AnimationClip* b = State("b").GetClip();
    m_Animation->RemoveClip(*b);
    // "b" was enabled when its clip was taken away, so this update has to get through with "a"
    // alone.
    Advance(0.1);
    EXPECT_EQ(m_Animation->GetState("b"), nullptr);
    EXPECT_EQ(m_Animation->GetClipCount(), 1);
}
TEST_F(AnimationComponentTest, TheStoredFormRoundTripsAndOldOrUnknownCullingTypesAreMapped)
{
    AnimationClip& clip = AddClip("a", kWrapModeLoop);
    m_Animation->SetClip(PPtr<AnimationClip>(&clip));
    m_Animation->SetWrapMode(kWrapModePingPong);
    m_Animation->SetPlayAutomatically(false);
    m_Animation->SetAnimatePhysics(true);
    // The object is written once, and each case below changes only the culling type in these
    // bytes. The other fields must then come back the same in every round.
    dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(*m_Animation);
    ASSERT_GE(bytes.size(), 4u);

    const struct
    {
        int stored;
        // The stored values 2 and 3 are accepted as older forms and read as 1 without a message.
        // Values outside 0 to 3, here 7 and -1, fall back to 0 and log once.
        int read;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {7, 0}, {-1, 0}};
    for (const auto& c : cases)
    {
        // The culling type is the last field.
        std::memcpy(bytes.data() + bytes.size() - 4, &c.stored, 4);
        // Each case reads into a new component, so a value left by the round before cannot pass
        // for a value that was read.
        Transform& other = MakeTransform("copy", nullptr, "Animation");
        Animation& copy = ObjectModelTesting::Get<Animation>(other.GetGameObject());
        AnimationLogRecorder log;
        ObjectTransferTesting::ReadObject<false>(copy, bytes);
        EXPECT_EQ(copy.GetCullingType(), c.read) << c.stored;
        EXPECT_EQ(AnimationLogRecorder::Entries().size(), c.stored < 0 || c.stored > 3 ? 1u : 0u) << c.stored;
        EXPECT_EQ(copy.GetWrapMode(), kWrapModePingPong);
        EXPECT_FALSE(copy.GetPlayAutomatically());
        EXPECT_TRUE(copy.GetAnimatePhysics());
        EXPECT_EQ(copy.GetClip().GetInstanceID(), clip.GetInstanceID());
        ASSERT_EQ(copy.GetClipCount(), 1);
        EXPECT_EQ(copy.GetClips()[0].GetInstanceID(), clip.GetInstanceID());
    }
}
TEST_F(AnimationComponentTest, VersionTwoDataReadsItsVisibilityFlagAndOldNamesIntoTheCurrentFields)
{
    AnimationClip& clip = AddClip("a", kWrapModeLoop);
    m_Animation->SetClip(PPtr<AnimationClip>(&clip));
    m_Animation->SetAnimatePhysics(false);
    // Two sets of old field names are covered, each with the flag on and off. A visible flag of
    // true has to become culling type 1 and false has to become 0. The physics flag also takes
    // both values, which shows that its renamed field is read too.
    const struct
    {
        const char* visibilityName;
        const char* physicsName;
        bool visible;
        bool physics;
        int culling;
    } cases[] = {
        {"m_AnimateOnlyIfVisible", "m_AnimatePhysics", true, false, 1},
        {"m_AnimateOnlyIfVisible", "m_AnimatePhysics", false, true, 0},
        {"m_AnimateIfVisible", "m_PlayFixedFrameRate", true, true, 1},
        {"m_AnimateIfVisible", "m_PlayFixedFrameRate", false, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.visibilityName) + " " + (c.visible ? "true" : "false"));
        // The old class's tree: the visibility flag (a bool) where the culling type now is.
        TypeTree old;
        ObjectTransferTesting::GenerateObjectTree(*m_Animation, old);
        // The version on the root node marks the whole stream as old data, which is what lets the
        // read take the older fields.
        old.GetNode(0).m_Version = 2;
        // Both nodes are looked up before either is renamed, because the search goes by the
        // current name.
        TypeTreeIterator culling = ObjectTransferTesting::FindNode(old.Root(), "m_CullingType");
        TypeTreeIterator physics = ObjectTransferTesting::FindNode(old.Root(), "m_AnimatePhysics");
        ASSERT_FALSE(culling.IsNull());
        ASSERT_FALSE(physics.IsNull());
        old.AssignNameString(culling, c.visibilityName);
        // Type and size have to change together. The node described four bytes and now describes
        // one, and a wrong size would make the tree disagree with the stream built below.
        old.AssignTypeString(culling, "bool");
        old.GetNode(culling.GetIndex()).m_ByteSize = 1;
        old.AssignNameString(physics, c.physicsName);

        dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(*m_Animation);
        ASSERT_GE(bytes.size(), 8u);
        // The two flags (play automatically, physics) are padded to four bytes before the last
        // field; the old stream ends in the visibility bool.
        bytes[bytes.size() - 7] = c.physics ? 1 : 0;
        // The cut comes after the physics byte is set, since that offset counts from the full
        // length. Take 40 bytes: the flags are at 32 and 33, the padding at 34 and 35, and the
        // culling type from 36 to 39. Cutting to 36 and adding the bool leaves 37.
        bytes.resize_uninitialized(bytes.size() - 4);
        bytes.push_back(c.visible ? 1 : 0);

        Transform& other = MakeTransform("old", nullptr, "Animation");
        Animation& read = ObjectModelTesting::Get<Animation>(other.GetGameObject());
        read.SetCullingType(c.culling == 1 ? 0 : 1); // what the read must overwrite
        AnimationLogRecorder log;
        ObjectTransferTesting::SafeReadObject(read, old, bytes);
        EXPECT_EQ(read.GetCullingType(), c.culling);
        EXPECT_EQ(read.GetAnimatePhysics(), c.physics);
        EXPECT_EQ(read.GetClip().GetInstanceID(), clip.GetInstanceID());
        // Old data is converted silently: neither the renamed fields nor the changed type may log
        // anything.
        EXPECT_TRUE(AnimationLogRecorder::Entries().empty());
    }
}

TEST_F(AnimationComponentTest, AFrameRangeOrANewNameAddsACopyCutToTheRange)
{
    AnimationClip& source = AddClip("long", kWrapModeLoop);
    AnimationClip::Vector3Curve& curve = source.GetPositionCurves()[0];
    // With this third key the clip lasts 2 s and x equals the time at 0, 1 and 2, so a cut shows
    // in both length and position.
    curve.curve.AddKey(AnimationCurveVec3::Keyframe(2.0f, Vector3f(2, 0, 0)));
    source.ClipWasModified();
    const float rate = source.GetSampleRate();
    ASSERT_GT(rate, 0.0f);

    // The range is given in frames, hence the multiplication by the rate. At a rate of 60 it would
    // be frames 30 to 90, that is 0.5 s to 1.5 s: a length of 1 s that starts halfway between the
    // keys, at x = 0.5.
    m_Animation->AddClip(source, "part", int(0.5f * rate), int(1.5f * rate), false);
    AnimationState& part = State("part");
    ASSERT_NE(part.GetClip(), &source);
    EXPECT_STREQ(part.GetClip()->GetName(), "part");
    EXPECT_NEAR(part.GetLength(), 1.0f, 1e-4f);
    EXPECT_NEAR(part.GetClip()->GetPositionCurves()[0].curve.EvaluateClamp(0.0f).x, 0.5f, 1e-4f);

    // No range is given here. The new name alone forces a copy, because the clip is called "long"
    // and the state is to be "renamed"; the copy keeps the full 2 s.
    m_Animation->AddClip(source, "renamed");
    AnimationState& renamed = State("renamed");
    EXPECT_NE(renamed.GetClip(), &source);
    EXPECT_NEAR(renamed.GetLength(), 2.0f, 1e-4f);
    EXPECT_EQ(m_Animation->GetClipCount(), 3);
    // The source itself under its own name stays the same object.
    EXPECT_EQ(State("long").GetClip(), &source);
}
} // namespace AnimationComponentTests
