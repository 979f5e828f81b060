// The controller asset and its base: the stored form in both byte orders and through the
// checked read, the checks at awake that refuse malformed data, clip links and the change
// messages users hear, the clear step, and the one-clip controllers.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/Animation/Testing/FuzzSeedFile.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/clipmuscle.h"
#include "Runtime/torvik/animation/controllertransfer.h"
#include "Runtime/torvik/animation/curvedata.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace AnimatorControllerTests
{
namespace a = torvik::animation;
using Bytes = std::vector<uint8_t>;

// Receiver instance ID to number of messages heard. Heard is a static callback with no link to the
// running test, so its results sit at namespace scope, and SetUp has to empty them before each
// test. An ID that has heard nothing reads as 0, since operator[] creates the entry.
std::map<int, int> s_Heard;
// The controller whose float binding count a user notes when it hears of a change.
AnimatorController* s_Watched = nullptr;
// One entry per message heard while s_Watched has bindings, in order of arrival. A count taken
// inside the handler shows whether the bindings were already rebuilt when the user was told, which
// a check after the call could not.
std::vector<uint32_t> s_SeenFloatBindings;

// A user of controllers (as animators and playables are): counts the change messages it hears.
class ControllerUserRecorder : public NamedObject
{
    ORVANE_DECLARE_OBJECT(ControllerUserRecorder, NamedObject, 1951, "ControllerUserRecorder")
public:
    // The list is built with this recorder as its owner, so a message sent through a controller's
    // user list arrives with the recorder as receiver, and Heard casts it back on that basis.
    ControllerUserRecorder(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode), users(this) {}
    // Ties the message to this class ID and to Heard. The message is registered as carrying no
    // parameter, which is why Heard ignores its data argument.
    static void InitializeClass()
    {
        Orvane::GameObject::RegisterMessageHandler(kClassID, kDidModifyAnimatorController, &Heard,
                                                   MessageIdentifier::kNoParameter);
    }
    // Counts every message, but notes the binding count only when a controller is watched and has
    // bindings. A message that comes while the bindings are null therefore adds to s_Heard and
    // leaves s_SeenFloatBindings shorter.
    static void Heard(void* receiver, int, MessageData&)
    {
        ++s_Heard[static_cast<ControllerUserRecorder*>(receiver)->GetInstanceID()];
        if (s_Watched != nullptr && s_Watched->GetAnimationSetBindings() != nullptr)
            s_SeenFloatBindings.push_back(s_Watched->GetAnimationSetBindings()->genericBindingsSize);
    }
    UserList users;
};
ORVANE_IMPLEMENT_OBJECT(ControllerUserRecorder, false)

void RegisterControllerTestClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    // Runs as part of the registration callback that SetUp hands to StartObjectModel, so the
    // recorder class is known, along with its message handler, before MakeUser produces one.
    RegisterInitializeClassCallback(ControllerUserRecorder::kClassID, &ControllerUserRecorder::RegisterClass,
                                    &ControllerUserRecorder::InitializeClass, nullptr, nullptr);
}

class AnimatorControllerTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        s_Heard.clear();
        s_Watched = nullptr;
        s_SeenFloatBindings.clear();
        ObjectModelTesting::StartObjectModel(&RegisterControllerTestClasses);
    }
    AnimationClip& MakeClip(const char* name)
    {
        auto& clip = *ObjectTransferTesting::Produce<AnimationClip>();
        clip.SetName(name);
        return clip;
    }
    AnimatorController& MakeController()
    {
        auto& controller = *ObjectTransferTesting::Produce<AnimatorController>();
        controller.SetName("locomotion");
        return controller;
    }
    // The sample controller (four clips) with names, clips and a behaviour table.
    AnimatorController& SampleAsset()
    {
        AnimatorController& controller = MakeController();
        // 6000 is just the stored size given to SetController, not a measurement of the sample.
        // Tests expect it back unchanged from GetControllerSize, even after a refused awake.
        controller.SetController(torvik_testing::SampleController(controller.GetAllocator()), 6000);
        // Adds the string to the name table under its hash, so StringFromID(ComputeCRC32("Idle",
        // 4)) later gives "Idle".
        ProccessString(controller.EditTOS(), "Base Layer");
        ProccessString(controller.EditTOS(), "Idle");
        for (const char* name : {"idle", "walk", "run", "jump"})
            controller.EditAnimationClips().push_back(PPtr<AnimationClip>(&MakeClip(name)));
        // Each range is a start and a count into the index array below. Key {10, 0} takes entries
        // 0 and 1, so behaviours 0 and 1; key {10, 1} takes the single entry 2, so behaviour 7.
        // The keys go in ascending order because awake refuses a table that is out of order.
        auto& ranges = controller.EditBehaviourDescription().m_StateMachineBehaviourRanges;
        ranges.insert({StateKey{10, 0}, StateRange{0, 2}});
        ranges.insert({StateKey{10, 1}, StateRange{2, 1}});
        const uint32_t indices[] = {0, 1, 7};
        controller.EditBehaviourDescription().m_StateMachineBehaviourIndices.assign(indices, indices + 3);
        return controller;
    }
    ControllerUserRecorder& MakeUser() { return *ObjectTransferTesting::Produce<ControllerUserRecorder>(); }
    static Bytes ToVector(const dynamic_array<uint8_t>& bytes) { return Bytes(bytes.begin(), bytes.end()); }
};

// Writes the sample once, then runs the same check on a copy from each kind of read. The check
// wakes the copy first, so a copy whose data failed the awake checks would have lost its asset and
// stop at the first assertion.
TEST_F(AnimatorControllerTest, TheStoredFormReadsBackEveryWayAndRewritesByteForByte)
{
    AnimatorController& source = SampleAsset();
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(source);
    const auto check = [&](AnimatorController& copy)
    {
        copy.AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_NE(copy.GetAsset(), nullptr);
        // The second argument is the number of clips the controller lists, against which its clip
        // indices are judged; a null result means no fault was found.
        EXPECT_EQ(a::FindControllerFault(*copy.GetAsset(), 4), nullptr);
        EXPECT_EQ(copy.GetControllerSize(), 6000u);
        EXPECT_EQ(copy.StringFromID(ComputeCRC32("Idle", 4)), "Idle");
        // An ID missing from the name table gives an empty string and not a failure. Likewise, the
        // lookup of key {11, 0} below gives a range with count 0.
        EXPECT_EQ(copy.StringFromID(12345), "");
        ASSERT_EQ(copy.GetAnimationClips().size(), 4u);
        EXPECT_EQ(copy.GetAnimationClips()[2].GetInstanceID(), source.GetAnimationClips()[2].GetInstanceID());
        const auto& description = copy.GetStateMachineBehaviourVectorDescription();
        EXPECT_EQ(description.Find(StateKey{10, 1}).m_StartIndex, 2u);
        EXPECT_EQ(description.Find(StateKey{11, 0}).m_Count, 0u);
        // Rewriting happens after awake, so this also proves that linking clips and building
        // bindings leave the stored data untouched.
        EXPECT_EQ(ToVector(ObjectTransferTesting::WriteObject(copy)), ToVector(bytes));
    };
    ObjectTransferTesting::ExpectRoundTripsAllWays<AnimatorController>(
        source, [&] { return &MakeController(); }, check);
}

// Separates two kinds of empty: a controller that was never given an asset has a null root and
// wakes without complaint, while one that has been read has a root with zero layers. Code that
// handles controllers must accept both.
TEST_F(AnimatorControllerTest, AnEmptyControllerStoresAnEmptyRootAndAwakesWithoutLinks)
{
    AnimatorController& fresh = MakeController();
    fresh.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(fresh.GetAsset(), nullptr);
    EXPECT_FALSE(fresh.HasRegisteredClips());
    EXPECT_EQ(fresh.GetAnimationSetBindings(), nullptr);
    EXPECT_EQ(fresh.GetAnimationClipOverrideVector(), nullptr);
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(fresh);
    AnimatorController& copy = MakeController();
    ObjectTransferTesting::ReadObject<false>(copy, bytes);
    ASSERT_NE(copy.GetAsset(), nullptr) << "any read leaves a root";
    EXPECT_EQ(copy.GetAsset()->m_LayerCount, 0u);
}

TEST_F(AnimatorControllerTest, AwakeLinksEachClipOnceAndAClipChangeReachesEveryUserOnce)
{
    AnimatorController& controller = SampleAsset();
    AnimationClip& walk = *static_cast<AnimationClip*>(controller.GetAnimationClips()[1]);
    controller.EditAnimationClips().push_back(PPtr<AnimationClip>(&walk)); // listed twice, still fits
    controller.EditAnimationClips().push_back(PPtr<AnimationClip>());      // does not resolve
    ControllerUserRecorder& first = MakeUser();
    ControllerUserRecorder& second = MakeUser();
    first.users.AddUser(controller.GetObjectUsers());
    second.users.AddUser(controller.GetObjectUsers());

    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Awake has already linked the clips, so this explicit call must not link them again; the size
    // below would otherwise exceed 5.
    controller.RegisterAnimationClips();
    // The list has six entries: four clips, walk again and one that does not resolve. Six less the
    // unresolved one gives 5, so a duplicate keeps its own link.
    EXPECT_EQ(controller.GetClipDependencies().GetSize(), 5u) << "four clips, walk twice, the null skipped";
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(controller.GetClipDependencies().GetSize(), 5u) << "a second awake changes nothing";
    EXPECT_TRUE(controller.GetClipDependencies().CheckConsistency());

    // The clip's message goes to the controller, which passes it on as its own change message.
    // Each user counts one, and the deletion of a clip further down is passed on in the same way.
    static_cast<AnimationClip*>(controller.GetAnimationClips()[0])->NotifyObjectUsers(kDidModifyMotion);
    EXPECT_EQ(s_Heard[first.GetInstanceID()], 1);
    EXPECT_EQ(s_Heard[second.GetInstanceID()], 1);
    static_cast<AnimationClip*>(controller.GetAnimationClips()[3])->NotifyObjectUsers(kDidDeleteMotion);
    EXPECT_EQ(s_Heard[first.GetInstanceID()], 2);

    // The farewell message travels through the user list, so clean-up has to send it before it
    // empties that list. Both link lists are empty afterwards.
    controller.MainThreadCleanup();
    EXPECT_EQ(s_Heard[second.GetInstanceID()], 3) << "clean-up tells the users once more";
    EXPECT_EQ(controller.GetObjectUsers().GetSize(), 0u);
    EXPECT_EQ(controller.GetClipDependencies().GetSize(), 0u);
}

// Unlike the clip links, the animation set keeps a slot for an entry that does not resolve. Slot i
// thus matches entry i of the clip list, and the clip indices in the controller data stay valid:
// five entries give five slots, the last with a null clip.
TEST_F(AnimatorControllerTest, AwakeBuildsTheBindingsOfEveryListedClipAndClearingDropsThem)
{
    AnimatorController& controller = SampleAsset();
    controller.EditAnimationClips().push_back(PPtr<AnimationClip>()); // does not resolve
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    const OrvaneEngine::Animation::AnimationSetBindings* bindings = controller.GetAnimationSetBindings();
    ASSERT_NE(bindings, nullptr);
    const a::AnimationSet& set = *bindings->animationSet;
    EXPECT_EQ(set.m_LayerCount, controller.GetAsset()->m_LayerCount);
    ASSERT_EQ(set.m_ClipCount, 5u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(set.m_Clips[i].m_Clip, static_cast<AnimationClip*>(controller.GetAnimationClips()[i])) << i;
    EXPECT_EQ(set.m_Clips[4].m_Clip, nullptr);
    for (uint32_t layer = 0; layer < set.m_LayerCount; ++layer)
        EXPECT_NE(set.m_LayerMasks[layer], nullptr) << layer;
    controller.MainThreadCleanup();
    EXPECT_EQ(controller.GetAnimationSetBindings(), nullptr);
}

// A runtime asset of one float curve per attribute, on a renderer below the root.
void GiveRuntimeAsset(AnimationClip& clip, std::vector<uint32_t> attributes)
{
    // Bindings are appended to those the clip already has, one per attribute. Path and class are
    // the same for all, so two clips given the same attribute share one binding in a controller's
    // set.
    for (uint32_t attribute : attributes)
    {
        OrvaneEngine::Animation::GenericBinding binding;
        binding.path = 0x51u;
        binding.attribute = attribute;
        binding.classID = 23;
        clip.GetBindingConstant().genericBindings.push_back(binding);
    }
    a::ClipMuscleConstant* constant = a::CreateDefaultClipMuscleConstant(clip.GetClipAllocator());
    // Both the curves and the constant come from the clip's own allocator, so they live as long as
    // the clip's memory does and must not be deleted separately.
    auto* curves = new (clip.GetClipAllocator().Allocate(sizeof(a::Clip), alignof(a::Clip))) a::Clip();
    // The curve count has to match the number of bindings pushed above, since each binding
    // describes one curve.
    curves->m_DenseClip.m_CurveCount = uint32_t(attributes.size());
    constant->m_Clip.Set(curves);
    // The constant is handed over last, once its curves are attached, so the clip never holds a
    // half-built asset.
    clip.SetMuscleClip(constant, 100);
}

TEST_F(AnimatorControllerTest, AListedClipsNewRuntimeAssetRebuildsTheBindingsBeforeTheUsersHear)
{
    AnimatorController& controller = SampleAsset();
    ControllerUserRecorder& user = MakeUser();
    user.users.AddUser(controller.GetObjectUsers());
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(controller.GetAnimationSetBindings(), nullptr);
    EXPECT_EQ(controller.GetAnimationSetBindings()->genericBindingsSize, 0u);
    // Set after the first awake, so that only the three clip changes below are recorded.
    s_Watched = &controller;

    AnimationClip& walk = *static_cast<AnimationClip*>(controller.GetAnimationClips()[1]);
    AnimationClip& run = *static_cast<AnimationClip*>(controller.GetAnimationClips()[2]);
    GiveRuntimeAsset(walk, {7, 8});
    walk.AwakeFromLoad(kDefaultAwakeFromLoad); // a loaded clip announces its new contents
    GiveRuntimeAsset(run, {8, 9});
    run.ClipWasModified(false);
    walk.ClipWasModified(true); // its runtime asset dropped
    // Distinct attributes across the listed clips after each change: walk brings {7, 8}, giving 2;
    // run adds {8, 9}, and as 8 is shared the union {7, 8, 9} gives 3; dropping walk leaves {8,
    // 9}, giving 2. A rebuild after the message would have shown the earlier counts, starting with
    // 0.
    const std::vector<uint32_t> expected = {2, 3, 2};
    EXPECT_EQ(s_SeenFloatBindings, expected);
    // The total covers the whole test, so it also shows that the controller's own awake sent its
    // user nothing.
    EXPECT_EQ(s_Heard[user.GetInstanceID()], 3);
    const a::AnimationSet& set = *controller.GetAnimationSetBindings()->animationSet;
    ASSERT_EQ(set.m_ClipCount, 4u);
    EXPECT_EQ(set.m_Clips[2].m_Clip, &run);
    EXPECT_EQ(set.m_Clips[2].m_UsedCurveCount, 2u);

    // A controller that never woke (or was refused) has nothing to rebuild.
    AnimatorController& asleep = SampleAsset();
    asleep.RebuildAnimationSetBindings();
    EXPECT_EQ(asleep.GetAnimationSetBindings(), nullptr);
    // Clean-up sends one more message; with the watch off, Heard only counts it and does not look
    // into a controller that is being taken down.
    s_Watched = nullptr;
    controller.MainThreadCleanup();
    EXPECT_EQ(controller.GetAnimationSetBindings(), nullptr);
}

// Each case takes a new valid sample and spoils one thing, so the refusal can have no other cause.
// Refusal is total: asset, bindings, clips, names, behaviour ranges and links all go, and only the
// stored size stays.
TEST_F(AnimatorControllerTest, MalformedDataIsRefusedAtAwakeWithALineNamingTheAsset)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; a case that
        // needs captured state would not convert.
        void (*spoil)(AnimatorController&);
    };
    const Case cases[] = {
        {"a clip index past the clip list", [](AnimatorController& c) { c.EditAnimationClips().pop_back(); }},
        {"a layer naming a missing machine",
         [](AnimatorController& c) { c.GetAsset()->m_LayerArray[0]->m_StateMachineIndex = 5; }},
        {"a default state outside its machine",
         [](AnimatorController& c) { c.GetAsset()->m_StateMachineArray[0]->m_DefaultState = 99; }},
        {"behaviour ranges out of key order",
         [](AnimatorController& c) {
             // Key 3 sorts before the 10s already in the table but is added after them, which
             // breaks the ascending order.
             c.EditBehaviourDescription().m_StateMachineBehaviourRanges.insert({StateKey{3, 0}, StateRange{0, 1}});
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimatorController& controller = SampleAsset();
        c.spoil(controller);
        // Made anew for each case and only after the spoiling, so the single expected entry
        // belongs to this awake.
        AnimationLogRecorder log;
        controller.AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_EQ(AnimationLogRecorder::Entries().size(), 1u);
        EXPECT_NE(AnimationLogRecorder::Messages()[0].find("AnimatorController 'locomotion' is refused"),
                  std::string::npos);
        EXPECT_EQ(AnimationLogRecorder::Entries()[0].instanceID, controller.GetInstanceID());
        EXPECT_EQ(controller.GetAsset(), nullptr);
        EXPECT_EQ(controller.GetAnimationSetBindings(), nullptr);
        EXPECT_TRUE(controller.GetAnimationClips().empty());
        EXPECT_TRUE(controller.GetTOS().empty());
        EXPECT_TRUE(controller.GetStateMachineBehaviourVectorDescription().m_StateMachineBehaviourRanges.empty());
        EXPECT_EQ(controller.GetClipDependencies().GetSize(), 0u);
        EXPECT_EQ(controller.GetControllerSize(), 6000u) << "the clear step keeps the stored size";
    }
}

// The stored size is only a hint. Here it claims 4294967280 bytes, yet the data must still read
// and pass the checks, which shows that neither reading nor writing relies on it.
TEST_F(AnimatorControllerTest, AGiantStoredSizeReservesNoMoreThanTheStreamCanHold)
{
    AnimatorController& source = SampleAsset();
    dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(source);
    // "m_ControllerSize" follows the name ("locomotion", 10 bytes, padded to 12, after its length).
    const uint32_t giant = 0xFFFFFFF0u;
    // The offset is 4 bytes of name length plus 12 of padded name. The value is copied in the
    // machine's own byte order, which suits the read below because it does not swap.
    std::memcpy(bytes.data() + 16, &giant, 4);
    AnimatorController& copy = MakeController();
    ObjectTransferTesting::ReadObject<false>(copy, bytes);
    EXPECT_EQ(copy.GetControllerSize(), giant) << "kept as stored";
    copy.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(a::FindControllerFault(*copy.GetAsset(), 4), nullptr);
    // Refused and cleared, it still writes: an empty root, with no room reserved for the size.
    copy.ClearAsset();
    // Writing a cleared controller gives it an empty root, so GetAsset is null before this call
    // and set after it, with zero layers.
    const dynamic_array<uint8_t> written = ObjectTransferTesting::WriteObject(copy);
    EXPECT_EQ(copy.GetControllerSize(), giant);
    ASSERT_NE(copy.GetAsset(), nullptr);
    EXPECT_EQ(copy.GetAsset()->m_LayerCount, 0u);
    EXPECT_LT(written.size(), 100u);
}

TEST_F(AnimatorControllerTest, BehavioursOfAStateSkipIndicesPastTheList)
{
    AnimatorController& controller = SampleAsset();
    // Two null behaviours make only indices 0 and 1 valid. Key {10, 1} leads to index 7, which is
    // skipped, so the result is empty; key {4, 4} has no range at all and ends the same way.
    controller.EditBehaviours().resize_initialized(2);
    EXPECT_TRUE(controller.GetBehavioursOf(StateKey{10, 1}).empty()) << "index 7 is past the list";
    EXPECT_TRUE(controller.GetBehavioursOf(StateKey{4, 4}).empty());
}

// The built controller has one state that plays clip 0, so it is checked against a clip list of
// length 1. Parameter IDs and float defaults must equal the source layout's, in the same order, so
// that values addressed by the source's IDs still fit.
TEST_F(AnimatorControllerTest, AOneClipControllerHasTheSourcesLayoutAndPlaysClipZero)
{
    AnimatorController& source = SampleAsset();
    const a::ControllerConstant& layout = *source.GetAsset();
    for (const char* name : {"", "walk"})
    {
        SCOPED_TRACE(name);
        AnimationClip& clip = MakeClip(name);
        torvik::memory::ChainedAllocator allocator(4096);
        a::ControllerConstant* custom = RuntimeAnimatorController::BuildCustomController(clip, layout, allocator);
        ASSERT_NE(custom, nullptr);
        EXPECT_EQ(a::FindControllerFault(*custom, 1), nullptr);
        const torvik::statemachine::StateConstant& state = *custom->m_StateMachineArray[0]->m_StateConstantArray[0];
        // The length 4 is right for "walk" only. The empty name needs its own branch, as hashing
        // four characters of it would read past its end.
        const uint32_t id = name[0] == '\0' ? 0u : ComputeCRC32(name, 4);
        EXPECT_EQ(state.m_NameID, id);
        EXPECT_EQ(state.m_PathID, id);
        EXPECT_EQ(state.m_FullPathID, id);
        EXPECT_TRUE(state.m_Loop);
        EXPECT_EQ(state.m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ClipID, 0u);
        // Two full words of 32 bits leave 2 bits for the third, and 3 has exactly those two set.
        EXPECT_EQ(custom->m_LayerArray[0]->m_BodyMask.word2, 3u) << "all 66 bits";
        ASSERT_EQ(custom->m_Values->m_Count, layout.m_Values->m_Count);
        for (uint32_t i = 0; i < layout.m_Values->m_Count; ++i)
            EXPECT_EQ(custom->m_Values->m_ValueArray[i].m_ID, layout.m_Values->m_ValueArray[i].m_ID);
        ASSERT_EQ(custom->m_DefaultValues->m_FloatCount, layout.m_DefaultValues->m_FloatCount);
        for (uint32_t i = 0; i < layout.m_DefaultValues->m_FloatCount; ++i)
            EXPECT_EQ(custom->m_DefaultValues->m_FloatValues[i], layout.m_DefaultValues->m_FloatValues[i]);
        // Must be given the allocator that built the controller. A null controller is accepted
        // too, as the call after the loop shows.
        RuntimeAnimatorController::DestroyCustomController(custom, allocator);
    }
    torvik::memory::ChainedAllocator allocator(4096);
    RuntimeAnimatorController::DestroyCustomController(nullptr, allocator);
}
// Gives an empty array when the file cannot be opened, so callers have to check the size before
// they use the content.
dynamic_array<uint8_t> ReadDataFile(const char* name)
{
    dynamic_array<uint8_t> bytes;
    const std::string path = std::string(ORVANE_ANIMATION_TEST_DATA) + "/" + name;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    uint8_t buffer[512];
    // Only the n bytes actually read are appended, so a last block shorter than the buffer adds no
    // stale bytes. The loop ends when a read returns 0.
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

// A controller written by hand, field by field, in big-endian order ("be": one layer with a
// body mask 0x11223344, 0x55667788, 3 and a one-entry skeleton mask, one state playing clip 0,
// one float parameter defaulting to 0.75, "Base" in the name table, one behaviour range), and its
// little-endian twin written the same way.
TEST_F(AnimatorControllerTest, AHandWrittenBigEndianControllerEqualsItsLittleEndianTwin)
{
    const dynamic_array<uint8_t> big = ReadDataFile("controller-big-endian.bytes");
    const dynamic_array<uint8_t> little = ReadDataFile("controller-little-endian.bytes");
    // This also catches a data file that could not be opened, which would arrive here with size 0.
    ASSERT_EQ(big.size(), 324u);
    ASSERT_EQ(little.size(), big.size());
    AnimatorController& fromBig = MakeController();
    // The read returns how many bytes it used. Equality with the file size shows that no field was
    // missed and nothing was left over.
    EXPECT_EQ(ObjectTransferTesting::ReadObject<true>(fromBig, big), big.size());
    AnimatorController& fromLittle = MakeController();
    EXPECT_EQ(ObjectTransferTesting::ReadObject<false>(fromLittle, little), little.size());
    for (AnimatorController* controller : {&fromBig, &fromLittle})
    {
        EXPECT_EQ(ToVector(ObjectTransferTesting::WriteObject(*controller)), ToVector(little));
        const a::LayerConstant& layer = *controller->GetAsset()->m_LayerArray[0];
        EXPECT_EQ(layer.m_BodyMask.word0, 0x11223344u);
        EXPECT_EQ(layer.m_BodyMask.word1, 0x55667788u);
        EXPECT_EQ(layer.m_BodyMask.word2, 3u);
        EXPECT_EQ(layer.m_SkeletonMask->m_Data[0].m_Weight, 0.5f);
        EXPECT_EQ(controller->StringFromID(layer.m_Binding), "Base");
        EXPECT_EQ(controller->GetAsset()->m_DefaultValues->m_FloatValues[0], 0.75f);
        // Comes last because a refusal would clear the asset that the lines above read from.
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_NE(controller->GetAsset(), nullptr) << "passes the checks";
    }
}

// Seeds of the controller asset fuzz target: the sample asset in every read the target makes, a
// giant stored size, and ranges out of key order.
TEST_F(AnimatorControllerTest, DISABLED_WriteFuzzSeeds)
{
    const char* corpus = std::getenv("ORVANE_FUZZ_CORPUS");
    ASSERT_NE(corpus, nullptr);
    AnimatorController& source = SampleAsset();
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(source);
    const dynamic_array<uint8_t> swapped = ObjectTransferTesting::SwappedBytes(source, bytes);
    dynamic_array<uint8_t> giant = bytes;
    const uint32_t size = 0xFFFFFFF0u;
    std::memcpy(giant.data() + 16, &size, 4);
    // A second sample is spoiled so that the source, and the bytes taken from it, stay valid for
    // the other seeds.
    AnimatorController& unsorted = SampleAsset();
    unsorted.EditBehaviourDescription().m_StateMachineBehaviourRanges.insert({StateKey{3, 0}, StateRange{0, 1}});
    const dynamic_array<uint8_t> unsortedBytes = ObjectTransferTesting::WriteObject(unsorted);
    // The selector is a set of bits. As the names show, 1 picks the swapped read and 2 the checked
    // one, so 3 is both, and 32 adds the behaviours. Swapped selectors must be paired with the
    // swapped bytes, or the seed would be read in the wrong byte order.
    const struct
    {
        const char* name;
        uint8_t selector;
        const dynamic_array<uint8_t>* data;
    } seeds[] = {
        {"streamed", 0, &bytes},     {"swapped", 1, &swapped},
        {"checked", 2, &bytes},      {"checked-swapped", 3, &swapped},
        {"behaviours", 0 | 32, &bytes}, {"giant-size", 0, &giant},
        {"unsorted-ranges", 0, &unsortedBytes},
    };
    // A failed write is reported with the seed's name and the loop goes on, so one bad seed does
    // not hold back the rest.
    for (const auto& seed : seeds)
        EXPECT_TRUE(AnimationTesting::WriteFuzzSeed(corpus, "controller_asset", seed.name, seed.selector,
                                                    seed.data->data(), seed.data->size()))
            << seed.name;
    // The data folder's descriptions: ControllerFixtureFileTest.DISABLED_WriteDescribedFuzzSeeds.
}
} // namespace AnimatorControllerTests
