// The unused-asset collection's marking: what a tracked entry records, and where a mark sends
// the entry's references (the roots, the mark stack, or nowhere).
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ObjectModelTesting;

namespace
{
std::vector<uint32_t> Indices(const dynamic_array<uint32_t>& list)
{
    return std::vector<uint32_t>(list.begin(), list.end());
}

using GarbageCollectionMarkingTest = ObjectModelTest;
} // namespace

TEST_F(GarbageCollectionMarkingTest, MarkingTracksEachObjectOnceAndFollowsOnlyTraversedClasses)
{
    Orvane::GameObject& plain = MakeGameObject("plain");
    Orvane::GameObject& kept = MakeGameObject("kept");
    kept.SetIsPersistent(true);
    kept.SetHideFlags(32);
    Orvane::GameObject& mesh = MakeGameObject("mesh");

    GarbageCollectorState state;
    for (Orvane::GameObject* go : {&plain, &kept, &mesh})
        state.AddTrackedObject(*go);
    ASSERT_EQ(state.objects.size(), 3u);
    EXPECT_EQ(state.objects[0].GetClassID(), kClassGameObject);
    EXPECT_FALSE(state.objects[0].IsPersistent() || state.objects[0].IsDontUnload() || state.objects[0].IsMarked());
    EXPECT_TRUE(state.objects[1].IsPersistent());
    EXPECT_TRUE(state.objects[1].IsDontUnload());
    EXPECT_EQ(state.FindIndex(kept.GetInstanceID()), 1);
    // Stand in for a mesh (class 43): marked, but its references are never followed.
    state.objects[2].bits = (state.objects[2].bits & ~0x1FFFFFFFu) | 43u;

    // The collection form collects roots; 0, untracked and already marked IDs change nothing.
    for (int id : {plain.GetInstanceID(), 0, 123456789, plain.GetInstanceID(), mesh.GetInstanceID()})
        MarkInstanceIDAsRoot(id, state);
    EXPECT_EQ(Indices(state.roots), (std::vector<uint32_t>{0}));
    EXPECT_TRUE(state.objects[0].IsMarked());
    EXPECT_TRUE(state.objects[2].IsMarked());

    // The thread form pushes onto the mark stack instead.
    GarbageCollectorThreadState thread(state);
    MarkObjectAsRoot(kept, thread);
    MarkObjectAsRoot(kept, thread);
    EXPECT_EQ(Indices(thread.markStack), (std::vector<uint32_t>{1}));
    EXPECT_EQ(Indices(state.roots), (std::vector<uint32_t>{0}));

    for (int classID : {27, 28, 43, 78, 84, 89, 115, 117, 142, 147, 149, 150, 158, 171})
        EXPECT_TRUE(IsNonTraversedGarbageCollectionClass(classID)) << classID;
    for (int classID : {0, 1, 4, 21, 114, 26})
        EXPECT_FALSE(IsNonTraversedGarbageCollectionClass(classID)) << classID;
}
