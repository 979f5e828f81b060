// The override controller: clip substitution by name, destroyed overrides, nested overrides,
// setting the overridden controller, and chains that come back to themselves, refused at the
// setter and stopped when loaded.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace AnimatorOverrideControllerTests
{
// Builds a base controller with four clips, stacks override controllers on it and compares their
// clip lists, forwarded data and messages with the base's. Messages are observed through a
// recorder object that joins a controller's user list and counts what it hears in s_Heard, by its
// own instance ID. The fixture clears that map and starts the object model before it produces any
// object, so each test counts from zero. The end of the file writes fuzz seeds, in a test that
// does not run by default.
std::map<int, int> s_Heard;

class OverrideUserRecorder : public NamedObject
{
    ORVANE_DECLARE_OBJECT(OverrideUserRecorder, NamedObject, 1952, "OverrideUserRecorder")
public:
    OverrideUserRecorder(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode), users(this) {}
    static void InitializeClass()
    {
        Orvane::GameObject::RegisterMessageHandler(kClassID, kDidModifyAnimatorController, &Heard,
                                                   MessageIdentifier::kNoParameter);
    }
    // The receiver arrives as an untyped pointer, and the cast holds because the handler is
    // registered for this class ID. The map creates a missing count as 0, so a test can also read
    // the count of a user that heard nothing.
    static void Heard(void* receiver, int, MessageData&)
    {
        ++s_Heard[static_cast<OverrideUserRecorder*>(receiver)->GetInstanceID()];
    }
    UserList users;
};
ORVANE_IMPLEMENT_OBJECT(OverrideUserRecorder, false)

void RegisterOverrideTestClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    // InitializeClass has to be handed over here, since it registers the message handler; without
    // it nothing would ever be counted.
    RegisterInitializeClassCallback(OverrideUserRecorder::kClassID, &OverrideUserRecorder::RegisterClass,
                                    &OverrideUserRecorder::InitializeClass, nullptr, nullptr);
}

// The base's clips are idle, Run, Run and jump at indexes 0 to 3. The repeated name lets a test
// tell a lookup that stops at the first match from one that replaces both.
class AnimatorOverrideControllerTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        s_Heard.clear();
        ObjectModelTesting::StartObjectModel(&RegisterOverrideTestClasses);
        base = ObjectTransferTesting::Produce<AnimatorController>();
        base->SetName("base");
        base->SetController(torvik_testing::SampleController(base->GetAllocator()), 0);
        for (const char* name : {"idle", "Run", "Run", "jump"})
            base->EditAnimationClips().push_back(PPtr<AnimationClip>(&MakeClip(name)));
        // Awake runs once the asset and the clips are in place. The assert after it ends the test
        // early when there is no asset, as a later comparison of two null assets would pass for
        // nothing.
        base->AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_NE(base->GetAsset(), nullptr);
    }
    AnimationClip& MakeClip(const char* name)
    {
        auto& clip = *ObjectTransferTesting::Produce<AnimationClip>();
        clip.SetName(name);
        return clip;
    }
    // The controller may be the base or another override, which is how chains are built. It goes
    // through the setter, so a chain that the setter refuses cannot be made this way.
    AnimatorOverrideController& MakeOverride(const char* name, RuntimeAnimatorController* controller)
    {
        auto& made = *ObjectTransferTesting::Produce<AnimatorOverrideController>();
        made.SetName(name);
        made.SetAnimatorController(PPtr<RuntimeAnimatorController>(controller));
        return made;
    }
    // Tests attach the user after the override has its controller, so messages sent while the
    // chain was being set up are not in its count.
    OverrideUserRecorder& UserOf(RuntimeAnimatorController& controller)
    {
        auto& user = *ObjectTransferTesting::Produce<OverrideUserRecorder>();
        user.users.AddUser(controller.GetObjectUsers());
        return user;
    }
    // Compares stored IDs without resolving them, so a reference to a destroyed clip still shows
    // the ID it held.
    std::vector<int> Ids(const AnimationClipVector& clips)
    {
        std::vector<int> ids;
        for (const PPtr<AnimationClip>& clip : clips)
            ids.push_back(clip.GetInstanceID());
        return ids;
    }
    int Original(size_t k) { return base->GetAnimationClips()[k].GetInstanceID(); }
    AnimatorController* base = nullptr;
};

TEST_F(AnimatorOverrideControllerTest, AnOverriddenClipPlaysUntilItIsDestroyed)
{
    AnimatorOverrideController& over = MakeOverride("hero", base);
    OverrideUserRecorder& user = UserOf(over);
    AnimationClip& sprint = MakeClip("sprint");
    over.SetClip("Run", PPtr<AnimationClip>(&sprint), true);
    EXPECT_EQ(s_Heard[user.GetInstanceID()], 1);
    EXPECT_EQ(over.GetClip("Run", true).GetInstanceID(), sprint.GetInstanceID());
    // Index 1 becomes sprint while index 2, also named Run, keeps its own clip: the pair belongs
    // to one original clip, not to the name.
    EXPECT_EQ(Ids(over.GetAnimationClips()),
              (std::vector<int>{Original(0), sprint.GetInstanceID(), Original(2), Original(3)}))
        << "only the first clip named Run is found";
    EXPECT_EQ(over.GetAsset(), base->GetAsset());
    EXPECT_EQ(over.StringFromID(1), base->StringFromID(1));

    over.SetClip("Nothing", PPtr<AnimationClip>(&sprint), true);
    EXPECT_EQ(s_Heard[user.GetInstanceID()], 1) << "no original clip of that name: nobody hears";
    EXPECT_EQ(over.GetAnimationClipOverrideVector()->size(), 1u);

    // The ID is taken first, because sprint is a dangling reference after the destroy.
    const int sprintID = sprint.GetInstanceID();
    DestroySingleObject(&sprint);
    // True asks for the clip to play, which falls back to the original once the override is gone;
    // false gives the reference as stored. GetAnimationClips follows the first view and
    // GetOverrideClips the second.
    EXPECT_EQ(over.GetClip("Run", true).GetInstanceID(), Original(1));
    EXPECT_EQ(over.GetClip("Run", false).GetInstanceID(), sprintID) << "the stored reference";
    EXPECT_EQ(Ids(over.GetAnimationClips())[1], Original(1));
    EXPECT_EQ(Ids(over.GetOverrideClips())[1], sprintID);
}

TEST_F(AnimatorOverrideControllerTest, NestedOverridesApplyTheirPairsOverTheInnerOnes)
{
    AnimatorOverrideController& inner = MakeOverride("inner", base);
    AnimatorOverrideController& outer = MakeOverride("outer", &inner);
    AnimationClip& sprint = MakeClip("sprint");
    AnimationClip& leap = MakeClip("leap");
    inner.SetClip("Run", PPtr<AnimationClip>(&sprint), true);
    outer.SetClip("jump", PPtr<AnimationClip>(&leap), true);
    // The inner override changes index 1 and the outer one index 3, so the outer list reads idle,
    // sprint, the second Run, leap.
    EXPECT_EQ(Ids(outer.GetAnimationClips()),
              (std::vector<int>{Original(0), sprint.GetInstanceID(), Original(2), leap.GetInstanceID()}));
    // The walk passes through both overrides to the plain controller. A plain controller is its
    // own answer, and null stays null.
    EXPECT_EQ(AnimatorOverrideController::GetEffectiveController(&outer), base);
    EXPECT_EQ(AnimatorOverrideController::GetEffectiveController(base), base);
    EXPECT_EQ(AnimatorOverrideController::GetEffectiveController(nullptr), nullptr);

    // A clip change travels up the chain to the outer controller's users.
    OverrideUserRecorder& user = UserOf(outer);
    // The inner override has to be registered with its clips before sprint sends its message. The
    // recorder handles only kDidModifyAnimatorController, so the motion message must have become a
    // controller message on the way up.
    inner.RegisterAnimationClips();
    sprint.NotifyObjectUsers(kDidModifyMotion);
    EXPECT_EQ(s_Heard[user.GetInstanceID()], 1);
    base->NotifyObjectUsers(kDidModifyAnimatorController);
    EXPECT_EQ(s_Heard[user.GetInstanceID()], 2);
}

TEST_F(AnimatorOverrideControllerTest, SettingTheControllerAgainDoesNothingAndAnotherOneNotifies)
{
    AnimatorOverrideController& over = MakeOverride("hero", base);
    OverrideUserRecorder& user = UserOf(over);
    over.SetAnimatorController(PPtr<RuntimeAnimatorController>(base));
    EXPECT_EQ(s_Heard[user.GetInstanceID()], 0);
    auto& other = *ObjectTransferTesting::Produce<AnimatorController>();
    other.SetController(torvik_testing::SampleController(other.GetAllocator()), 0);
    other.EditAnimationClips().push_back(PPtr<AnimationClip>(&MakeClip("swim")));
    over.SetAnimatorController(PPtr<RuntimeAnimatorController>(&other));
    EXPECT_EQ(s_Heard[user.GetInstanceID()], 1);
    EXPECT_EQ(Ids(over.GetAnimationClips()), Ids(other.GetAnimationClips()));
    // The override was the base's only user and must leave its list on the switch; otherwise
    // changes to the base would still reach an override that no longer uses it.
    EXPECT_EQ(base->GetObjectUsers().GetSize(), 0u) << "the old controller's list was left";
    EXPECT_EQ(other.GetObjectUsers().GetSize(), 1u);
}

TEST_F(AnimatorOverrideControllerTest, WithoutAControllerEverythingIsEmptyAndBuildingDropsThePairs)
{
    AnimatorOverrideController& over = MakeOverride("hero", base);
    over.SetClip("Run", PPtr<AnimationClip>(&MakeClip("sprint")), false);
    over.SetAnimatorController(PPtr<RuntimeAnimatorController>());
    EXPECT_EQ(over.GetAsset(), nullptr);
    EXPECT_EQ(over.StringFromID(3), "");
    EXPECT_TRUE(over.GetAnimationClips().empty());
    EXPECT_TRUE(over.GetBehaviours().empty());
    EXPECT_EQ(over.GetAnimationSetBindings(), nullptr);
    // The Run pair set above does not outlive the controller whose clip it named.
    EXPECT_TRUE(over.GetAnimationClipOverrideVector()->empty());
}

TEST_F(AnimatorOverrideControllerTest, AChainBackToItselfIsRefusedAtTheSetterAndStoppedWhenLoaded)
{
    AnimatorOverrideController& first = MakeOverride("first", base);
    AnimatorOverrideController& second = MakeOverride("second", &first);
    {
        AnimationLogRecorder log;
        // The chain is second, first, base, so giving second to first would close it into first,
        // second, first. The refusal leaves the base in place and logs one line.
        first.SetAnimatorController(PPtr<RuntimeAnimatorController>(&second));
        ASSERT_EQ(AnimationLogRecorder::Entries().size(), 1u);
        EXPECT_NE(AnimationLogRecorder::Messages()[0].find("'first' cannot override 'second'"), std::string::npos);
        EXPECT_EQ(first.GetAnimatorController().GetInstanceID(), base->GetInstanceID());
        first.SetAnimatorController(PPtr<RuntimeAnimatorController>(&first));
        EXPECT_EQ(AnimationLogRecorder::Entries().size(), 2u) << "nor itself";
    }
    // A loaded chain that loops: "first" read from bytes that name "second".
    AnimatorOverrideController& third = MakeOverride("third", &second);
    // The bytes of third name second as their controller. Read into first, they set the reference
    // without the setter, which makes the loop that was refused above.
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(third);
    AnimationLogRecorder log;
    ObjectTransferTesting::ReadObject<false>(first, bytes);
    OverrideUserRecorder& user = UserOf(second);
    first.AwakeFromLoad(kDefaultAwakeFromLoad);
    second.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(first.GetAsset(), nullptr);
    EXPECT_TRUE(second.GetAnimationClips().empty());
    EXPECT_EQ(second.StringFromID(1), "");
    EXPECT_EQ(first.GetAnimationSetBindings(), nullptr);
    EXPECT_EQ(AnimatorOverrideController::GetEffectiveController(&second), nullptr);
    // This mark adds nothing to the user's count; the mark on second is the one that does.
    first.ManualDirty();
    second.ManualDirty();
    // The first's awake reaches the second (still its user then) and through it the user; then
    // the second's awake and its mark. Each is heard once: nothing goes round the loop.
    EXPECT_EQ(s_Heard[user.GetInstanceID()], 3);
    // Several queries walked the loop above, yet the total stays at 2, so the line is not logged
    // again for each query.
    size_t loopLines = 0;
    for (const std::string& message : AnimationLogRecorder::Messages())
        loopLines += message.find("comes back to itself") != std::string::npos ? 1 : 0;
    EXPECT_EQ(loopLines, 2u) << "one line for each controller of the loop";
}
// Seeds of the override fuzz target. Its pool resolves a stored reference by its value modulo 8:
// 0 none, 1 the base, 2 and 3 the two overrides, 4 to 7 the clips (idle, Run, Run, jump).
struct PoolReferences
{
    static const char* GetTypeString() { return "AnimatorOverrideController"; }
    std::string name = "seed";
    int controller = 1;
    // Original first, then its override, both as pool numbers: {5, 7} puts jump in place of the
    // first Run, and {5, 0} names no override.
    std::vector<std::pair<int, int>> pairs;
    // The order and widths of the fields make up the format. After the name come a 4-byte file ID
    // and an 8-byte path ID for the controller, a 4-byte count, and two such references for each
    // pair: one pair gives 12 + 4 + 24 = 40 bytes.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        int32_t fileID = controller;
        // Stays 0 throughout, as the pool number travels in the file ID.
        int64_t pathID = 0;
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
        // Serves writing only: the count comes from the pairs and each reference is a copy, so
        // reading would leave the members unchanged.
        int32_t count = int32_t(pairs.size());
        transfer.Transfer(count, "size");
        for (auto& [original, over] : pairs)
            for (int32_t reference : {original, over})
            {
                transfer.Transfer(reference, "m_FileID");
                transfer.Transfer(pathID, "m_PathID");
            }
    }
};

// The DISABLED_ prefix keeps gtest from running this unless disabled tests are asked for. The
// corpus directory must already contain an override_controller folder, since fopen creates none.
TEST_F(AnimatorOverrideControllerTest, DISABLED_WriteFuzzSeeds)
{
    const char* corpus = std::getenv("ORVANE_FUZZ_CORPUS");
    ASSERT_NE(corpus, nullptr);
    const struct
    {
        const char* name;
        uint8_t selector;
        // A pool number too, so 6 in "clip-as-controller" refers to a clip where a controller
        // belongs.
        int controller;
        std::vector<std::pair<int, int>> pairs;
    } seeds[] = {
        {"over-base", 0, 1, {{5, 7}, {6, 4}}},
        {"self", 0, 2, {{5, 7}}},
        {"mutual", 0, 3, {{7, 5}}},
        {"mutual-second", 1 | 4 | 8, 2, {{5, 0}}},
        {"none", 0, 0, {{5, 7}}},
        {"clip-as-controller", 4, 6, {}},
        {"swapped", 2, 1, {{4, 6}}},
    };
    for (const auto& seed : seeds)
    {
        PoolReferences stored;
        stored.controller = seed.controller;
        stored.pairs = seed.pairs;
        dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(stored);
        // Reverses each whole 4-byte word for a seed in the other byte order. The 8-byte path IDs
        // would also need their halves exchanged, but they are 0, so reversing by words is enough.
        if ((seed.selector & 2) != 0)
            for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
                std::reverse(bytes.begin() + at, bytes.begin() + at + 4);
        const std::string path = std::string(corpus) + "/override_controller/" + seed.name;
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        // The selector is the first byte of the file and stays outside the swapped data.
        std::fwrite(&seed.selector, 1, 1, file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}
} // namespace AnimatorOverrideControllerTests
