// The animator's list, transition, clip and behaviour queries: neutral answers without a graph,
// reads from the first controller playable, clips that no longer exist read as none, behaviours
// looked up afresh over every controller playable, and the avatar constant built on demand.
#include "Platform/ManagedRuntime/MonoMetadata.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Testing/AnimatorTestScene.h"
#include "Runtime/Animation/Testing/FakeControllerPlayable.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/animation/avatar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AnimatorQueryTests
{
using Fake = AnimatorTesting::FakeControllerPlayable;

// Gives two fake controller playables answers that differ, binds an animator to them and tells
// from each result which one it came from. Plain reads go to the list of playables the animator
// collected earlier, while behaviour lookups walk the graph as it is now, so the two can disagree
// once the graph changes. Clip queries append to the caller's array and leave what was in it
// alone. The remaining tests use an animator without a graph, with a real controller, or with its
// avatar data cleared.
AnimatorControllerParameter Parameter(const char* name, int type, float defaultFloat)
{
    AnimatorControllerParameter parameter;
    parameter.m_Name = name;
    parameter.m_Type = type;
    parameter.m_DefaultFloat = defaultFloat;
    return parameter;
}

class AnimatorQueryTest : public AnimatorTesting::AnimatorTest
{
protected:
    // Two controller playables that answer every query differently.
    Animator& TwoControllers()
    {
        // The number of the fake, from which its answers follow. The first gets Speed, default 1,
        // hash 100, time 0.25 and clip weights 0.5 and 1; the second gets Other, 2, 200, 0.5, and
        // weights 0.25 and 0.5.
        int n = 0;
        for (Fake* fake : {&m_First, &m_Second})
        {
            ++n;
            fake->parameterList = {Parameter(n == 1 ? "Speed" : "Other", 1, float(n))};
            // A fake starts with one layer, so index 0 can be filled at once and index 1 does not
            // exist.
            fake->layers[0].inTransition = true;
            fake->layers[0].transition.m_FullPathHash = 100 * n;
            fake->layers[0].transition.m_NormalizedTime = 0.25f * float(n);
            // Each Clip() call makes a new object, so the IDs tell the entries apart even where
            // weights coincide, as with the first's current and the second's next clip, both 0.5.
            fake->layers[0].currentClips = {{Clip().GetInstanceID(), 0.5f / float(n)}};
            fake->layers[0].nextClips = {{Clip().GetInstanceID(), 1.0f / float(n)}};
        }
        return MakeBoundAnimator(false, {&m_First, &m_Second});
    }
    AnimationClip& Clip() { return *ObjectTransferTesting::Produce<AnimationClip>(); }
    MonoBehaviour& Behaviour() { return *ObjectTransferTesting::Produce<MonoBehaviour>(); }

    Fake m_First;
    Fake m_Second;
};

TEST_F(AnimatorQueryTest, WithoutAGraphEveryQueryAnswersNeutrally)
{
    Animator& animator = MakeAnimator();
    EXPECT_TRUE(animator.GetParameters().empty());
    AnimatorTransitionInfo transition;
    // A failed query leaves the caller's struct untouched, so the 7 survives. Callers have to
    // check the result before they use the contents.
    transition.m_FullPathHash = 7;
    EXPECT_FALSE(animator.GetAnimatorTransitionInfo(0, transition));
    EXPECT_EQ(transition.m_FullPathHash, 7);
    dynamic_array<AnimatorClipInfo> clips;
    EXPECT_FALSE(animator.GetAnimatorClipInfo(0, false, clips));
    EXPECT_FALSE(animator.GetAnimatorClipInfo(0, true, clips));
    EXPECT_TRUE(clips.empty());
    MonoClass klass;
    EXPECT_EQ(animator.GetBehaviour(&klass), nullptr);
    dynamic_array<MonoBehaviour*> behaviours;
    animator.GetBehaviours(&klass, behaviours);
    EXPECT_TRUE(behaviours.empty());
}

TEST_F(AnimatorQueryTest, ListsTransitionsAndClipsComeFromTheFirstControllerPlayable)
{
    Animator& animator = TwoControllers();
    const std::vector<AnimatorControllerParameter> parameters = animator.GetParameters();
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(parameters[0].m_Name, "Speed");
    EXPECT_EQ(parameters[0].m_DefaultFloat, 1.0f);

    AnimatorTransitionInfo transition;
    ASSERT_TRUE(animator.GetAnimatorTransitionInfo(0, transition));
    EXPECT_EQ(transition.m_FullPathHash, 100);
    EXPECT_EQ(transition.m_NormalizedTime, 0.25f);
    EXPECT_FALSE(animator.GetAnimatorTransitionInfo(1, transition)) << "no such layer";

    const struct
    {
        bool next;
        // Refers to the entry inside m_First, so the comparison uses the very data the fake hands
        // out.
        const AnimatorClipInfo& expected;
    } rows[] = {{false, m_First.layers[0].currentClips[0]}, {true, m_First.layers[0].nextClips[0]}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.next ? "next" : "current");
        dynamic_array<AnimatorClipInfo> clips;
        ASSERT_TRUE(animator.GetAnimatorClipInfo(0, row.next, clips));
        ASSERT_EQ(clips.size(), 1u);
        EXPECT_EQ(clips[0].m_ClipInstanceID, row.expected.m_ClipInstanceID);
        EXPECT_EQ(clips[0].m_Weight, row.expected.m_Weight);
    }

    // Outside a transition the first playable has no transition, whatever the second says.
    m_First.layers[0].inTransition = false;
    // The flag was changed after the animator was bound, so the query asks the playable on each
    // call and keeps no earlier answer.
    EXPECT_FALSE(animator.GetAnimatorTransitionInfo(0, transition));
}

TEST_F(AnimatorQueryTest, AClipDestroyedSinceReadsAsNoneAndEarlierEntriesStay)
{
    Animator& animator = TwoControllers();
    AnimationClip& kept = Clip();
    AnimationClip& gone = Clip();
    // Read before the destroy, since gone refers to no object afterwards. The fake goes on handing
    // out this ID.
    const int goneID = gone.GetInstanceID();
    m_First.layers[0].currentClips = {{kept.GetInstanceID(), 0.75f}, {goneID, 0.25f}};
    DestroySingleObject(&gone);

    dynamic_array<AnimatorClipInfo> clips;
    clips.push_back({12345, 1.0f}); // the caller's own entry, not the animator's to check
    ASSERT_TRUE(animator.GetAnimatorClipInfo(0, false, clips));
    // One entry was there and two were appended.
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[0].m_ClipInstanceID, 12345);
    EXPECT_EQ(clips[1].m_ClipInstanceID, kept.GetInstanceID());
    // The entry is kept with ID 0 and its weight, not dropped, so the weights of the layer still
    // add up to 0.75 + 0.25 = 1.
    EXPECT_EQ(clips[2].m_ClipInstanceID, 0);
    EXPECT_EQ(clips[2].m_Weight, 0.25f);
}

TEST_F(AnimatorQueryTest, BehavioursAreFoundOverEveryControllerPlayableAskedAfresh)
{
    Animator& animator = TwoControllers();
    // The fakes find behaviours by the address of the class, so default-constructed classes are
    // enough as keys.
    MonoClass walking, running, idle;
    MonoBehaviour& firstRunner = Behaviour();
    MonoBehaviour& secondWalker = Behaviour();
    MonoBehaviour& secondRunner = Behaviour();
    m_First.behaviours[&running] = {&firstRunner};
    m_Second.behaviours[&walking] = {&secondWalker};
    m_Second.behaviours[&running] = {&secondRunner};

    const struct
    {
        const char* name;
        MonoClass* klass;
        MonoBehaviour* first;
        // Compared in order as well as in content: the first playable's behaviours come before the
        // second's.
        std::vector<MonoBehaviour*> all;
    } rows[] = {
        {"only the second playable has one", &walking, &secondWalker, {&secondWalker}},
        {"both have one: the first's first, all in playable order",
         &running,
         &firstRunner,
         {&firstRunner, &secondRunner}},
        {"none has one", &idle, nullptr, {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(animator.GetBehaviour(row.klass), row.first);
        dynamic_array<MonoBehaviour*> all;
        animator.GetBehaviours(row.klass, all);
        EXPECT_EQ(std::vector<MonoBehaviour*>(all.begin(), all.end()), row.all);
    }

    // The graph now holds only the second playable: the behaviour queries see that at once,
    // while the reads keep the list the animator collected.
    AnimatorTesting::InstallFakeControllers(nullptr, {&m_Second});
    // Both playables have a behaviour of this class. With the first out of the graph, the second's
    // is now the one found.
    EXPECT_EQ(animator.GetBehaviour(&running), &secondRunner);
    // The collected list still points to m_First. That works here because the fake is a member of
    // the fixture and lives on after it leaves the graph.
    ASSERT_EQ(animator.GetParameters().size(), 1u);
    EXPECT_EQ(animator.GetParameters()[0].m_Name, "Speed");
}

TEST_F(AnimatorQueryTest, TheRealControllerPlayableListsItsParametersWithTheirDefaults)
{
    Animator& animator = MakeAnimator();
    animator.SetRuntimeAnimatorController(&MakeController(0));
    const std::vector<AnimatorControllerParameter> parameters = animator.GetParameters();
    const struct
    {
        int type;
        float defaultFloat;
    } expected[] = {{1, 0.0f}, {9, 0.0f}, {4, 0.0f}, {1, 0.5f}, {1, 0.25f}};
    // Asserted before the loop, which uses one index for both lists and would run past the
    // expected rows if there were more parameters.
    ASSERT_EQ(parameters.size(), std::size(expected));
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        EXPECT_EQ(parameters[i].m_Type, expected[i].type) << i;
        EXPECT_EQ(parameters[i].m_DefaultFloat, expected[i].defaultFloat) << i;
    }
    AnimatorTransitionInfo transition;
    EXPECT_FALSE(animator.GetAnimatorTransitionInfo(0, transition)) << "a fresh controller is in no transition";
    dynamic_array<AnimatorClipInfo> clips;
    // True says that the layer could be read, and not how many clips it holds.
    EXPECT_TRUE(animator.GetAnimatorClipInfo(0, false, clips));
}

TEST_F(AnimatorQueryTest, TheAvatarConstantIsBuiltOnDemandAndNoneForAnInactiveObject)
{
    Avatar& avatar = MakeAvatar(true);
    const struct
    {
        const char* name;
        bool active;
        bool withAvatar;
    } rows[] = {
        {"the avatar's own constant", true, true},
        {"an empty constant of the animator's own", true, false},
        {"an inactive object has none", false, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Animator& animator = MakeAnimator("queried", row.active);
        if (row.withAvatar)
            animator.SetAvatar(&avatar);
        // Setting the avatar may already have built the data, so it is cleared after that. The
        // assert below then proves that the state starts out uninitialized and that
        // GetAvatarConstant is what fills it.
        animator.ClearObject(); // no data until asked
        ASSERT_FALSE(animator.GetAvatarDataSet().m_IsInitialized);
        const torvik::animation::AvatarConstant* constant = animator.GetAvatarConstant();
        if (!row.active)
        {
            // Nothing is built for an inactive object even though it has an avatar, so callers
            // must be ready for null.
            EXPECT_EQ(constant, nullptr);
            continue;
        }
        ASSERT_NE(constant, nullptr);
        EXPECT_TRUE(animator.GetAvatarDataSet().m_IsInitialized);
        // With an avatar, the constant is the avatar's own asset at the same address and no copy.
        // Without one there is still a constant, but its skeleton is null, so a pointer that is
        // not null does not mean there is a skeleton to use.
        if (row.withAvatar)
            EXPECT_EQ(constant, avatar.GetAsset());
        else
            EXPECT_TRUE(constant->m_AvatarSkeleton.IsNull());
    }
}
} // namespace AnimatorQueryTests
