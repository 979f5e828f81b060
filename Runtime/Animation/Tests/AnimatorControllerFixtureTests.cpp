// Controllers and generic clips written by the animation fixture tool: the stored file loads with
// its clip list resolved, descriptions outside the limits are refused, and an animator on a rig
// of transforms plays the two-state controller, leaving Idle only when its parameter is set. The
// tool's override controllers over that controller's file load from a folder of their own and,
// played, move the rig by their own clips.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Director/AnimatorControllerResults.h"
#include "Runtime/Animation/Director/AnimatorInfoRecords.h"
#include "Runtime/Animation/Testing/AnimatorTestScene.h"
#include "Runtime/Animation/Testing/FuzzSeedFile.h"
#include "Runtime/Animation/Testing/StoredAnimationTest.h"
#include "Runtime/Animation/TorvikAnimation.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/RendererAnimationBinding.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "Runtime/torvik/animation/controller.h"
#include "Runtime/torvik/human/humanpose.h"
#include "Runtime/torvik/human/humantables.h"
#include "Runtime/torvik/statemachine/statemachineconstant.h"
#include "tools/animfixtures/AnimFixtures.h"
#include "tools/content-builder/ContentBuilder.h"
#include "tools/serialized-file/SerializedFileWriter.h"
#include "tools/content-builder/Tests/BuiltContentFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>

namespace AnimatorControllerFixtureTests
{
// Controllers keep the names of states, layers and parameters as CRC32 values. Hashing the plain
// text without its terminating zero gives a number that the tests can compare directly with stored
// IDs such as m_NameID, m_FullPathID or m_EventID.
uint32_t Hash(const char* text)
{
    return ComputeCRC32(text, std::strlen(text));
}

// Turns bytes from the fixture tool into a loaded controller. In the files the tool writes, the
// controller has local ID 1 and its clips follow from 2 in list order, so clip 2 of a controller
// has local ID 4. The tests rely on this when they compare instance IDs.
class ControllerFixtureFileTest : public AnimationTesting::StoredAnimationTest
{
protected:
    // The controller at local ID 1 of the bytes, written to the folder under the name.
    AnimatorController* StoreAndLoad(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // The file has to be in the folder before its ID is asked for. Callers number their file
        // names, so that each write gets a path, and with it instance IDs, of its own.
        folder.Write(name, std::string(bytes.begin(), bytes.end()));
        return PPtr<AnimatorController>::FromInstanceID(
            GetPersistentManager().GetInstanceIDFromPathAndFileID(folder.Path(name), 1));
    }
    // The description written by those stored versions in that byte order, stored and loaded; null
    // (and a failure) when the tool refuses it.
    AnimatorController* WriteAndLoad(const ControllerFileFixture& description, int stateVersion, int nodeVersion,
                                     bool swap, const std::string& name)
    {
        DescribedControllerOptions options;
        options.swap = swap;
        options.stateVersion = stateVersion;
        options.nodeVersion = nodeVersion;
        std::string error;
        const std::vector<uint8_t> bytes = WriteControllerFixture(description, options, error);
        // A plain expectation, because googletest's ASSERT macros can't be used in a function that
        // returns a value. Callers therefore have to assert that the pointer isn't null before
        // they go on.
        EXPECT_FALSE(bytes.empty()) << error;
        return bytes.empty() ? nullptr : StoreAndLoad(name, bytes);
    }
};

TEST_F(ControllerFixtureFileTest, TheWrittenControllerLoadsWithItsOwnClipsInEitherByteOrder)
{
    struct Case
    {
        ControllerFixtureOptions options;
        uint32_t parameterType;
    };
    // Both kinds of parameter in native byte order, then the trigger in swapped order. Swapping
    // changes how the file is stored, so the expected type is the same in the first and last rows.
    const Case cases[] = {{{"trigger", false}, torvik::kTriggerType},
                          {{"bool", false}, torvik::kBoolType},
                          {{"trigger", true}, torvik::kTriggerType}};
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options.condition + (c.options.swap ? " swapped" : ""));
        std::string error;
        const std::vector<uint8_t> bytes = WriteControllerFixture(c.options, error);
        ASSERT_FALSE(bytes.empty()) << error;
        const std::string name = "controller" + std::to_string(n++) + ".assets";
        PersistentManager& manager = GetPersistentManager();
        AnimatorController* controller = StoreAndLoad(name, bytes);
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(controller->GetAsset(), nullptr) << "the loaded asset passed its check at awake";
        ASSERT_EQ(controller->GetAnimationClips().size(), 2u);
        for (int i = 0; i < 2; ++i)
        {
            AnimationClip* clip = controller->GetAnimationClips()[size_t(i)];
            ASSERT_NE(clip, nullptr) << "the list names the file's own clips";
            EXPECT_EQ(clip->GetInstanceID(), manager.GetInstanceIDFromPathAndFileID(folder.Path(name), 2 + i));
            EXPECT_FALSE(clip->IsLegacy());
            ASSERT_NE(clip->GetRuntimeAsset(), nullptr);
            // The rotation is stored as a quaternion of four curves and the colour as three
            // channels, which makes 7 curves. As bindings the rotation counts once, so there are 1
            // + 3 = 4 of those.
            EXPECT_EQ(clip->GetRuntimeAsset()->m_Clip->m_DenseClip.m_CurveCount, 7u) << "a rotation and a colour";
            EXPECT_EQ(clip->GetBindingConstant().genericBindings.size(), 4u);
        }
        EXPECT_EQ(controller->GetAnimationClips()[1]->GetName(), std::string("Wave"));
        const torvik::animation::ControllerConstant& asset = *controller->GetAsset();
        ASSERT_EQ(asset.m_StateMachineCount, 1u);
        const torvik::statemachine::StateMachineConstant& machine = *asset.m_StateMachineArray[0];
        ASSERT_EQ(machine.m_StateConstantCount, 2u);
        const torvik::statemachine::StateConstant& idle = *machine.m_StateConstantArray[0];
        EXPECT_EQ(idle.m_NameID, Hash("Idle"));
        ASSERT_EQ(idle.m_TransitionConstantCount, 1u);
        const torvik::statemachine::TransitionConstant& toWave = *idle.m_TransitionConstantArray[0];
        // A plain index into the state array: 1 is Wave, the second of the two states.
        EXPECT_EQ(toWave.m_DestinationState, 1u);
        EXPECT_FLOAT_EQ(toWave.m_TransitionDuration, 0.2f);
        ASSERT_EQ(toWave.m_ConditionConstantCount, 1u);
        EXPECT_EQ(toWave.m_ConditionConstantArray[0]->m_EventID, Hash("Wave"));
        EXPECT_EQ(asset.m_Values->m_ValueArray[0].m_Type, c.parameterType);
        // The IDs are one-way hashes, so the file also stores the names. Both the full path, with
        // the layer in front, and the short state name must come back.
        EXPECT_EQ(controller->StringFromID(Hash("Base Layer.Wave")), "Base Layer.Wave");
        EXPECT_EQ(controller->StringFromID(Hash("Idle")), "Idle");
    }
    std::string error;
    // A condition that the tool doesn't know gives no bytes at all, with the reason in the error
    // text.
    EXPECT_TRUE(WriteControllerFixture({"float", false}, error).empty());
    EXPECT_EQ(error, "condition is trigger or bool");
}

// A description of the data folder, read whole.
std::string TestDescription(const char* name)
{
    // A file that can't be opened reads as an empty text here, without an error. The failure shows
    // up where the caller parses the description.
    std::ifstream file(std::string(ORVANE_ANIMATION_TEST_DATA) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool MaskBit(const torvik::animation::HumanPoseMask& mask, uint32_t bit)
{
    // Bits run on through three 32-bit words, so bit 37 is bit 5 of word 1. The index has to be
    // below 96.
    const uint32_t words[3] = {mask.word0, mask.word1, mask.word2};
    return ((words[bit / 32] >> (bit % 32)) & 1u) != 0;
}

// The clip of a state's motion in a motion set, -1 for none.
int MotionClip(const torvik::statemachine::StateConstant& state, uint32_t set)
{
    // A negative tree index means that the state has no motion in this set. Otherwise the ID of
    // the tree's first node is returned, which is the clip itself when the motion is a single
    // clip; TreeClips below lists a whole tree.
    const int32_t tree = state.m_BlendTreeConstantIndexArray[set];
    return tree < 0 ? -1 : int(state.m_BlendTreeConstantArray[uint32_t(tree)]->m_NodeArray[0]->m_ClipID);
}

TEST_F(ControllerFixtureFileTest, ADescribedControllerLoadsWithItsLayersMachinesAndBehaviourSlots)
{
    namespace sm = torvik::statemachine;
    namespace h = torvik::human;
    ControllerFileFixture description;
    std::string error;
    // Two layers over one machine with a sub-state machine, an additive half-body layer and a layer
    // synchronised to the first with clips of its own, and behaviour slots on a state (twice), on
    // the sub-state machine and on the second layer's state.
    ASSERT_TRUE(ParseControllerDescription(TestDescription("layered-controller.json"), description, error)) << error;
    for (const bool swap : {false, true})
    {
        SCOPED_TRACE(swap ? "swapped" : "native");
        const std::vector<uint8_t> bytes = WriteControllerFixture(description, {swap, false}, error);
        ASSERT_FALSE(bytes.empty()) << error;
        const std::string name = std::string("layered") + (swap ? "-swapped" : "") + ".assets";
        PersistentManager& manager = GetPersistentManager();
        AnimatorController* controller = StoreAndLoad(name, bytes);
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(controller->GetAsset(), nullptr) << "the loaded asset passed its check at awake";
        EXPECT_EQ(controller->GetName(), std::string("Layered"));
        ASSERT_EQ(controller->GetAnimationClips().size(), 3u);
        EXPECT_EQ(controller->GetAnimationClips()[2]->GetName(), std::string("Bow"));
        EXPECT_EQ(controller->GetAnimationClips()[2]->GetInstanceID(),
                  manager.GetInstanceIDFromPathAndFileID(folder.Path(name), 4));

        const torvik::animation::ControllerConstant& asset = *controller->GetAsset();
        ASSERT_EQ(asset.m_LayerCount, 3u);
        ASSERT_EQ(asset.m_StateMachineCount, 2u) << "the synchronised layer has no machine of its own";
        // Three layers share two machines. The base layer and echo both run machine 0 and differ
        // in the motion set they take their clips from, while upper has machine 1 to itself.
        const torvik::animation::LayerConstant &base = *asset.m_LayerArray[0], &upper = *asset.m_LayerArray[1],
                                               &echo = *asset.m_LayerArray[2];
        EXPECT_EQ(base.m_Binding, Hash("Base Layer"));
        EXPECT_EQ(base.m_LayerBlendingMode, 0u);
        EXPECT_EQ(upper.m_StateMachineIndex, 1u);
        EXPECT_EQ(upper.m_LayerBlendingMode, 1u) << "additive";
        EXPECT_FLOAT_EQ(upper.m_DefaultWeight, 0.5f);
        // A bit's place in the mask is the start of its group plus the index within the group. The
        // checks sample both halves of the body: root, left leg and right foot goal must be off,
        // left arm and left hand goal on.
        EXPECT_FALSE(MaskBit(upper.m_BodyMask, h::kMaskRootIndex));
        EXPECT_FALSE(MaskBit(upper.m_BodyMask, h::kMaskDoFStartIndex + uint32_t(h::kLeftLegDoFStart)));
        EXPECT_FALSE(MaskBit(upper.m_BodyMask, h::kMaskGoalStartIndex + uint32_t(h::kRightFootGoal)));
        EXPECT_TRUE(MaskBit(upper.m_BodyMask, h::kMaskDoFStartIndex + uint32_t(h::kLeftArmDoFStart)));
        EXPECT_TRUE(MaskBit(upper.m_BodyMask, h::kMaskGoalStartIndex + uint32_t(h::kLeftHandGoal)));
        EXPECT_EQ(echo.m_StateMachineIndex, 0u);
        EXPECT_EQ(echo.m_StateMachineMotionSetIndex, 1u);
        EXPECT_FLOAT_EQ(echo.m_DefaultWeight, 0.25f);
        EXPECT_TRUE(echo.m_SyncedLayerAffectsTiming);

        const sm::StateMachineConstant& machine = *asset.m_StateMachineArray[0];
        ASSERT_EQ(machine.m_StateConstantCount, 4u);
        EXPECT_EQ(machine.m_MotionSetCount, 2u);
        // Rows are states and columns are motion sets: column 0 holds the base layer's clips and
        // column 1 those of the synchronised layer. The second state plays clip 1 on the base
        // layer and has no motion on the other, hence its -1.
        const int clips[4][2] = {{0, 2}, {1, -1}, {2, 0}, {1, 1}};
        for (uint32_t i = 0; i < 4; ++i)
            for (uint32_t set = 0; set < 2; ++set)
                EXPECT_EQ(MotionClip(*machine.m_StateConstantArray[i], set), clips[i][set]) << i << " " << set;
        const sm::StateConstant &idle = *machine.m_StateConstantArray[0], &walk = *machine.m_StateConstantArray[2],
                                &run = *machine.m_StateConstantArray[3];
        EXPECT_EQ(walk.m_FullPathID, Hash("Base Layer.Moves.Walk"));
        EXPECT_EQ(walk.m_NameID, Hash("Walk"));
        EXPECT_EQ(controller->StringFromID(Hash("Base Layer.Moves.Walk")), "Base Layer.Moves.Walk");
        EXPECT_FLOAT_EQ(run.m_Speed, 2.0f);
        ASSERT_EQ(idle.m_TransitionConstantCount, 2u);
        // A destination below kSelectorStateEncoding is a state index; from that value up, the
        // rest is an index into the selector states. Here selector 0 is the way into Moves and
        // selector 1 the way out.
        EXPECT_EQ(idle.m_TransitionConstantArray[1]->m_DestinationState, sm::kSelectorStateEncoding + 0)
            << "into the sub-state machine through its entry";
        ASSERT_EQ(run.m_TransitionConstantCount, 1u);
        EXPECT_EQ(run.m_TransitionConstantArray[0]->m_DestinationState, sm::kSelectorStateEncoding + 1)
            << "out through its exit";
        ASSERT_EQ(machine.m_SelectorStateConstantCount, 2u);
        // The sub-state machine is stored as a pair of selectors. Both carry the same full path,
        // so only m_IsEntry tells them apart.
        const sm::SelectorStateConstant &entry = *machine.m_SelectorStateConstantArray[0],
                                        &exit = *machine.m_SelectorStateConstantArray[1];
        EXPECT_TRUE(entry.m_IsEntry);
        EXPECT_FALSE(exit.m_IsEntry);
        EXPECT_EQ(entry.m_FullPathID, Hash("Base Layer.Moves"));
        EXPECT_EQ(exit.m_FullPathID, Hash("Base Layer.Moves"));
        ASSERT_EQ(entry.m_TransitionConstantCount, 1u);
        EXPECT_EQ(entry.m_TransitionConstantArray[0]->m_Destination, 2u) << "Walk";
        ASSERT_EQ(exit.m_TransitionConstantCount, 1u);
        EXPECT_EQ(exit.m_TransitionConstantArray[0]->m_Destination, 0u) << "Idle";
        EXPECT_EQ(asset.m_StateMachineArray[1]->m_StateConstantArray[0]->m_FullPathID, Hash("Upper.Lean"));

        // One slot per behaviour; each key's slots together, the keys in ascending order.
        EXPECT_EQ(controller->GetBehaviours().size(), 4u);
        const StateMachineBehaviourVectorDescription& table = controller->GetStateMachineBehaviourVectorDescription();
        // Find returns a start and a count within the shared index list, and an unknown key has a
        // count of 0, so it gives an empty result. Walk's behaviours are slots 0 and 2: declared
        // apart, but standing side by side in the list.
        const auto slots = [&](uint32_t id, int32_t layer)
        {
            const StateRange range = table.Find(StateKey{id, layer});
            std::vector<uint32_t> found;
            for (uint32_t i = 0; i < range.m_Count; ++i)
                found.push_back(table.m_StateMachineBehaviourIndices[range.m_StartIndex + i]);
            return found;
        };
        EXPECT_EQ(slots(Hash("Base Layer.Moves.Walk"), 0), (std::vector<uint32_t>{0, 2}));
        EXPECT_EQ(slots(Hash("Base Layer.Moves"), 0), (std::vector<uint32_t>{1}));
        EXPECT_EQ(slots(Hash("Upper.Lean"), 1), (std::vector<uint32_t>{3}));
        EXPECT_TRUE(slots(Hash("Upper.Lean"), 0).empty()) << "keyed by layer too";
        // Four behaviours make three ranges, because the two on Walk share one key.
        ASSERT_EQ(table.m_StateMachineBehaviourRanges.size(), 3u);
        EXPECT_TRUE(std::is_sorted(table.m_StateMachineBehaviourRanges.begin(), table.m_StateMachineBehaviourRanges.end(),
                                   [](const auto& a, const auto& b) { return a.first < b.first; }));
    }
    // The same table with its keys stored in descending order: the reader refuses the asset.
    const std::vector<uint8_t> unsorted = WriteControllerFixture(description, {false, true}, error);
    // The tool writes such a file on request; its refusal is left to the reader, which is tested
    // next.
    ASSERT_FALSE(unsorted.empty()) << error;
    {
        CapturedLog log;
        AnimatorController* controller = StoreAndLoad("unsorted.assets", unsorted);
        // The controller object itself still loads and only its asset is withheld. Code that takes
        // a loaded controller therefore has to check GetAsset as well as the pointer.
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->GetAsset(), nullptr);
        EXPECT_TRUE(log.Contains("the behaviour ranges are not in ascending state key order")) << log.Text();
    }
    ControllerFileFixture oneKey = description;
    // Two behaviours on the same state form a single range, and one range can't be out of order.
    // The tool refuses the request and does not write a file that would pass as sorted.
    oneKey.controller.behaviours = {{0, "Walk"}, {0, "Walk"}};
    EXPECT_TRUE(WriteControllerFixture(oneKey, {false, true}, error).empty());
    EXPECT_EQ(error, "unsorted ranges need behaviours on at least two states or sub-state machines");
}

// Files whose type trees give older state and node versions over the current fields: the checked
// reader converts what the version lacks, in either byte order.
TEST_F(ControllerFixtureFileTest, OlderStoredVersionsReadAsTheirVersionSays)
{
    // State A plays clip 1 and not clip 0, and has an offset other than zero, so a value lost in a
    // conversion can't pass for the right one.
    ControllerFileFixture description;
    std::string error;
    ASSERT_TRUE(ParseControllerDescription(
        R"({"clips": ["Idle", "Wave"], "states": [{"name": "A", "clip": 1, "cycleOffset": 0.5}, {"name": "B"}]})",
        description, error))
        << error;
    int n = 0;
    // Three state versions, two node versions and two byte orders make twelve files, which n keeps
    // apart by name.
    for (const int stateVersion : {1, 2, 3})
        for (const int nodeVersion : {1, 2})
            for (const bool swap : {false, true})
            {
                SCOPED_TRACE(::testing::Message() << "state v" << stateVersion << ", node v" << nodeVersion
                                                  << (swap ? ", swapped" : ""));
                DescribedControllerOptions options;
                options.swap = swap;
                options.stateVersion = stateVersion;
                options.nodeVersion = nodeVersion;
                const std::vector<uint8_t> bytes = WriteControllerFixture(description, options, error);
                ASSERT_FALSE(bytes.empty()) << error;
                AnimatorController* controller = StoreAndLoad("old" + std::to_string(n++) + ".assets", bytes);
                ASSERT_NE(controller, nullptr);
                ASSERT_NE(controller->GetAsset(), nullptr);
                const torvik::statemachine::StateConstant& a =
                    *controller->GetAsset()->m_StateMachineArray[0]->m_StateConstantArray[0];
                EXPECT_FLOAT_EQ(a.m_CycleOffset, stateVersion == 1 ? 0.0f : 0.5f)
                    << "a version-1 state had no cycle offset";
                EXPECT_EQ(MotionClip(a, 0), 1) << "one clip per ID: the leaf table gives the index back";
                EXPECT_EQ(controller->GetAnimationClips()[1]->GetName(), std::string("Wave"));
            }
    // Each pair steps just outside one range: state versions 0 and 4 with a good node version,
    // then node version 3 with a good state version.
    for (const auto& [stateVersion, nodeVersion] : {std::pair{0, 2}, std::pair{4, 2}, std::pair{3, 3}})
    {
        DescribedControllerOptions options;
        options.stateVersion = stateVersion;
        options.nodeVersion = nodeVersion;
        EXPECT_TRUE(WriteControllerFixture(description, options, error).empty());
        EXPECT_EQ(error, "states are stored by version 1, 2 or 3 and nodes by version 1 or 2");
    }
}

// The write-back test and the seed writer both go through this list, so a file added here is
// covered by both. The names must end in ".json", because the seed writer cuts off the last five
// characters.
const char* const kDataDescriptions[] = {"layered-controller.json", "script-operations-controller.json",
                                         "blend-tree-controller.json", "old-clip-ids-controller.json"};

ControllerFileFixture DataDescription(const char* name)
{
    ControllerFileFixture description;
    std::string error;
    // A failed parse is reported but the description is returned all the same, as the function has
    // to return a value. The caller then works with whatever was read up to that point.
    EXPECT_TRUE(ParseControllerDescription(TestDescription(name), description, error)) << name << ": " << error;
    return description;
}

// The node clips of a state's tree in a motion set, in node order (kBlendTreeNoID for inner nodes).
std::vector<uint32_t> TreeClips(const torvik::statemachine::StateConstant& state, uint32_t set)
{
    // Nodes are taken in storage order, where a parent stands before its children. A root over
    // clip 1 and an inner node with clips 2 and 0 gives none, 1, none, 2, 0.
    std::vector<uint32_t> clips;
    const int32_t tree = state.m_BlendTreeConstantIndexArray[set];
    // No motion in this set gives an empty list, which differs from a tree whose nodes hold no
    // clip.
    if (tree < 0)
        return clips;
    const torvik::animation::BlendTreeConstant& t = *state.m_BlendTreeConstantArray[uint32_t(tree)];
    for (uint32_t n = 0; n < t.m_NodeCount; ++n)
        clips.push_back(t.m_NodeArray[n]->m_ClipID);
    return clips;
}

// Every description of the data folder, written by every stored state and node version in either
// byte order, loaded and written back: the same bytes as the current version's file holds. (The
// old versions' clip IDs, leaf tables and node-held thresholds come back as indices and data
// records; the description with two clips of one ID is left to the next test for them.)
TEST_F(ControllerFixtureFileTest, EveryDescribedFileOfEveryStoredVersionWritesBackAsTheCurrentOne)
{
    int n = 0;
    for (const char* name : kDataDescriptions)
    {
        const ControllerFileFixture description = DataDescription(name);
        std::vector<uint8_t> current;
        TypeTree currentTree;
        std::string error;
        // The current form is written once for each description and serves as the yardstick for
        // every stored version of it. It holds the bytes of the controller object alone, without
        // the file around them.
        ASSERT_TRUE(WriteControllerObject(description, {}, current, currentTree, error)) << error;
        const bool sharedIDs = std::string(name) == "old-clip-ids-controller.json";
        for (const int stateVersion : {1, 2, 3})
            for (const int nodeVersion : {1, 2})
                for (const bool swap : {false, true})
                {
                    // When two clips share an ID, an older state can't say which one it meant and
                    // the reader takes the last match. An index 0 may then come back as 3, so the
                    // bytes would rightly differ from the current form.
                    if (sharedIDs && stateVersion < 3)
                        continue;
                    SCOPED_TRACE(::testing::Message() << name << ", state v" << stateVersion << ", node v"
                                                      << nodeVersion << (swap ? ", swapped" : ""));
                    const std::string file = "every" + std::to_string(n++) + ".assets";
                    AnimatorController* controller = WriteAndLoad(description, stateVersion, nodeVersion, swap, file);
                    ASSERT_NE(controller, nullptr);
                    ASSERT_NE(controller->GetAsset(), nullptr) << "passed the checks at awake";
                    SerializedFileDescription rewritten;
                    // The loaded controller is written again at the local ID it was stored under,
                    // with its own file as the path, so that its references are expressed as they
                    // were in the original.
                    AddSerializedFileObjectsOfPath(rewritten, folder.Path(file), {{controller, 1}});
                    // The vectors are compared inside the expression, so a mismatch prints the
                    // message and not two long dumps of bytes.
                    EXPECT_TRUE(rewritten.objects[0].bytes == current) << "written back as the current form";
                }
    }
}

// The tool's records of the older forms at the current versions describe the engine's own tree,
// and the older forms differ from it where those versions did.
TEST_F(ControllerFixtureFileTest, TheOlderFormsAreTheCurrentOneExceptWhereTheirVersionsDiffer)
{
    // The type tree depends on the class and not on loaded data, so an empty controller is enough.
    // It is deleted as soon as its tree has been generated.
    auto* controller = static_cast<AnimatorController*>(
        Object::Produce(AnimatorController::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    TypeTree engine;
    GenerateTypeTree(*controller, engine, kReadWriteFromSerializedFile);
    delete_object_internal(controller);
    // Each node as (level, type, name, version, flags, size).
    const auto nodes = [](const TypeTree& tree)
    {
        std::vector<std::string> out;
        for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        {
            // Type and field names are looked up as text, because their offsets belong to each
            // tree's own string table and could differ between equal trees. Lists of strings also
            // make a mismatch readable in the test's output.
            const TypeTreeNode& node = tree.GetNode(i);
            out.push_back(std::to_string(node.m_Level) + " " + tree.GetString(node.m_TypeStrOffset) + " " +
                          tree.GetString(node.m_NameStrOffset) + " v" + std::to_string(node.m_Version) + " f" +
                          std::to_string(node.m_MetaFlag) + " s" + std::to_string(node.m_ByteSize) + " a" +
                          std::to_string(node.m_IsArray));
        }
        return out;
    };
    TypeTree records;
    // State version 3 and node version 2 are the current ones, so the tool's own record must match
    // the engine's tree node for node.
    StoredControllerTree(3, 2, records);
    EXPECT_EQ(nodes(records), nodes(engine));
    const auto has = [&](const TypeTree& tree, const char* parentType, const char* field)
    {
        // The tree is a flat list in which a node's descendants follow it with higher levels. The
        // inner loop ends at the first node that is no deeper than the parent and compares names
        // one level down: below a level 4 node, levels 5 6 5 4 offer the two 5s as fields.
        for (size_t i = 0; i < tree.GetNodeCount(); ++i)
            if (std::strcmp(tree.GetString(tree.GetNode(i).m_TypeStrOffset), parentType) == 0)
                for (size_t j = i + 1; j < tree.GetNodeCount() && tree.GetNode(j).m_Level > tree.GetNode(i).m_Level; ++j)
                    if (tree.GetNode(j).m_Level == tree.GetNode(i).m_Level + 1 &&
                        std::strcmp(tree.GetString(tree.GetNode(j).m_NameStrOffset), field) == 0)
                        return true;
        return false;
    };
    TypeTree oldest;
    StoredControllerTree(1, 1, oldest);
    // The oldest forms hold the leaf table in the state and the thresholds in the node. The
    // current forms have dropped the table and keep the thresholds in a 1D data record.
    EXPECT_TRUE(has(oldest, "StateConstant", "m_LeafInfoArray"));
    EXPECT_TRUE(has(oldest, "BlendTreeNodeConstant", "m_ChildThresholdArray"));
    EXPECT_FALSE(has(oldest, "BlendTreeNodeConstant", "m_Blend1dData"));
    EXPECT_FALSE(has(engine, "StateConstant", "m_LeafInfoArray"));
    EXPECT_TRUE(has(engine, "BlendTreeNodeConstant", "m_Blend1dData"));
}

// Two clips stored under one ID: a state of version 1 or 2 gives each node the index of the last
// leaf entry that lists its ID, within a motion set and across them; version 3 keeps the indices.
TEST_F(ControllerFixtureFileTest, AnOlderStatesClipIDsBecomeIndicesWithTheLastMatchWinning)
{
    namespace a = torvik::animation;
    const ControllerFileFixture description = DataDescription("old-clip-ids-controller.json");
    constexpr uint32_t kNone = a::kBlendTreeNoID;
    int n = 0;
    for (const int stateVersion : {1, 2, 3})
        for (const bool swap : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << "state v" << stateVersion << (swap ? ", swapped" : ""));
            AnimatorController* controller =
                WriteAndLoad(description, stateVersion, 2, swap, "ids" + std::to_string(n++) + ".assets");
            ASSERT_NE(controller, nullptr);
            ASSERT_NE(controller->GetAsset(), nullptr);
            const torvik::statemachine::StateMachineConstant& machine = *controller->GetAsset()->m_StateMachineArray[0];
            const torvik::statemachine::StateConstant &blend = *machine.m_StateConstantArray[0],
                                                      &single = *machine.m_StateConstantArray[1],
                                                      &bow = *machine.m_StateConstantArray[2];
            // States of versions 1 and 2 store clip IDs in their nodes, while version 3 stores
            // indices. The node version stays at 2, so that the state's conversion is the only
            // thing that varies besides the byte order.
            const bool byID = stateVersion < 3;
            // Blend's table: 7001 7002 7003 7001 from clip 0; clip 0's ID is listed again at 3.
            EXPECT_EQ(TreeClips(blend, 0), (std::vector<uint32_t>{kNone, byID ? 3u : 0u, 1, 3}));
            EXPECT_EQ(TreeClips(blend, 1), (std::vector<uint32_t>{1}));
            // Single's entries: 7001 from clip 0 (its own set), 7001 from clip 3 (the echo's).
            EXPECT_EQ(TreeClips(single, 0), (std::vector<uint32_t>{byID ? 3u : 0u}));
            // The second set's node already meant clip 3, so it reads the same in every version.
            // It is the first set's node that changes, because the search takes in the entries of
            // both sets.
            EXPECT_EQ(TreeClips(single, 1), (std::vector<uint32_t>{3}));
            EXPECT_EQ(TreeClips(bow, 0), (std::vector<uint32_t>{2}));
            ASSERT_EQ(bow.m_BlendTreeConstantIndexCount, 2u) << "a leaf entry per motion set";
            // Bow has no clip on the second layer. Its leaf entry there must turn into a missing
            // tree and not into clip 0.
            EXPECT_EQ(bow.m_BlendTreeConstantIndexArray[1], -1);
            EXPECT_FLOAT_EQ(blend.m_CycleOffset, stateVersion == 1 ? 0.0f : 0.5f);
        }
    ControllerFileFixture wrong = description;
    // One ID fewer than there are clips breaks the rule of one per clip, so nothing is written.
    wrong.clipIDs.pop_back();
    std::string error;
    EXPECT_TRUE(WriteControllerFixture(wrong, {}, error).empty());
    EXPECT_EQ(error, "clip IDs: one per clip, none 4294967295");
}

// The blend tree description: 1D, 2D and direct nodes with nested children, in a machine with
// sub-state machines three deep; a version-1 node's stored thresholds land in its 1D data.
TEST_F(ControllerFixtureFileTest, BlendTreesAndNestedSubMachinesLoadAsDescribed)
{
    namespace a = torvik::animation;
    namespace sm = torvik::statemachine;
    const ControllerFileFixture description = DataDescription("blend-tree-controller.json");
    constexpr uint32_t kNone = a::kBlendTreeNoID;
    int n = 0;
    // The state version stays at 3, where clips are stored as indices, so this loop varies only
    // the node's conversion and the byte order.
    for (const int nodeVersion : {1, 2})
        for (const bool swap : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << "node v" << nodeVersion << (swap ? ", swapped" : ""));
            AnimatorController* controller =
                WriteAndLoad(description, 3, nodeVersion, swap, "blend" + std::to_string(n++) + ".assets");
            ASSERT_NE(controller, nullptr);
            ASSERT_NE(controller->GetAsset(), nullptr) << "passed the blend tree and machine checks";
            const sm::StateMachineConstant& machine = *controller->GetAsset()->m_StateMachineArray[0];
            ASSERT_EQ(machine.m_StateConstantCount, 5u);
            const sm::StateConstant& locomotion = *machine.m_StateConstantArray[0];
            // 1D root over a clip, a freeform node of three clips, and a clip.
            EXPECT_EQ(TreeClips(locomotion, 0), (std::vector<uint32_t>{kNone, 0, kNone, 0, 1, 2, 2}));
            const a::BlendTreeConstant& tree = *locomotion.m_BlendTreeConstantArray[0];
            const a::BlendTreeNodeConstant& root = *tree.m_NodeArray[0];
            EXPECT_EQ(root.m_BlendType, uint32_t(a::kBlend1d));
            EXPECT_EQ(root.m_BlendEventID, Hash("Speed"));
            ASSERT_EQ(root.m_ChildCount, 3u);
            // Nodes are laid out depth first: the freeform node is 2 and its own three clips take
            // 3 to 5, so the root's third child is node 6.
            EXPECT_EQ(std::vector<uint32_t>(root.m_ChildIndices.Get(), root.m_ChildIndices.Get() + 3),
                      (std::vector<uint32_t>{1, 2, 6}));
            ASSERT_FALSE(root.m_Blend1dData.IsNull());
            const a::Blend1dDataConstant& thresholds = *root.m_Blend1dData;
            ASSERT_EQ(thresholds.m_ChildCount, 3u) << "stored in the node itself by version 1";
            // Compared exactly, since the thresholds are stored and read back without arithmetic
            // and both values have an exact float form.
            EXPECT_EQ(thresholds.m_ChildThresholdArray[1], 0.5f);
            EXPECT_EQ(thresholds.m_ChildThresholdArray[2], 1.0f);
            const a::BlendTreeNodeConstant& freeform = *tree.m_NodeArray[2];
            EXPECT_EQ(freeform.m_BlendType, uint32_t(a::kBlend2dFreeformDirectional));
            EXPECT_EQ(freeform.m_BlendEventYID, Hash("Y"));
            ASSERT_EQ(freeform.m_Blend2dData->m_ChildCount, 3u);
            EXPECT_EQ(freeform.m_Blend2dData->m_ChildPositionArray[1].y, 1.0f);
            // The node keeps a vector for each ordered pair of children, a child with itself
            // included: 3 x 3 = 9.
            EXPECT_EQ(freeform.m_Blend2dData->m_ChildPairVectorCount, 9u);
            const a::BlendTreeNodeConstant& direct =
                *machine.m_StateConstantArray[3]->m_BlendTreeConstantArray[0]->m_NodeArray[0];
            EXPECT_EQ(direct.m_BlendType, uint32_t(a::kBlendDirect));
            // A direct node has a parameter for each child, where the 1D root has a single one for
            // the whole node.
            ASSERT_EQ(direct.m_BlendDirectData->m_ChildBlendEventIDCount, 2u);
            EXPECT_EQ(direct.m_BlendDirectData->m_ChildBlendEventIDArray[1], Hash("W1"));
            EXPECT_TRUE(direct.m_BlendDirectData->m_NormalizedBlendValues);
            EXPECT_EQ(TreeClips(*machine.m_StateConstantArray[3], 0), (std::vector<uint32_t>{kNone, 1, kNone, 2, 0}));
            EXPECT_EQ(machine.m_StateConstantArray[1]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_BlendType,
                      uint32_t(a::kBlend2dSimpleDirectional));

            // Outer (selectors 0, 1) holds Aim and Inner (2, 3), which holds Strafe and Core (4, 5).
            ASSERT_EQ(machine.m_SelectorStateConstantCount, 6u);
            // Follows the first transition of a selector without checking its count, so it may
            // only be asked about selectors that have one.
            const auto destination = [&](uint32_t selector)
            { return machine.m_SelectorStateConstantArray[selector]->m_TransitionConstantArray[0]->m_Destination; };
            // Destinations from this value up name a selector, smaller ones a state. Inner's exit
            // goes to s + 1, which is Outer's exit, and from there to state 0: leaving nested
            // machines is a chain of exits.
            const uint32_t s = sm::kSelectorStateEncoding;
            EXPECT_EQ(destination(0), s + 2) << "Outer enters Inner";
            EXPECT_EQ(destination(1), 0u) << "Outer leaves for Locomotion";
            EXPECT_EQ(destination(2), 2u) << "Inner enters Strafe";
            EXPECT_EQ(destination(3), s + 1) << "Inner leaves through Outer's exit";
            EXPECT_EQ(destination(4), 4u) << "Core enters Deepest";
            EXPECT_EQ(destination(5), 1u) << "Core leaves for Aim";
            EXPECT_EQ(machine.m_SelectorStateConstantArray[4]->m_FullPathID, Hash("Base Layer.Outer.Inner.Core"));
            const sm::StateConstant& strafe = *machine.m_StateConstantArray[2];
            EXPECT_EQ(strafe.m_FullPathID, Hash("Base Layer.Outer.Inner.Strafe"));
            ASSERT_EQ(strafe.m_TransitionConstantCount, 2u);
            EXPECT_EQ(strafe.m_TransitionConstantArray[0]->m_DestinationState, s + 4) << "into Core";
            // Strafe's way out is the exit of the machine that directly holds it: Inner's selector
            // 3, not Outer's selector 1.
            EXPECT_EQ(strafe.m_TransitionConstantArray[1]->m_DestinationState, s + 3) << "out of Inner";
            EXPECT_EQ(machine.m_StateConstantArray[4]->m_FullPathID, Hash("Base Layer.Outer.Inner.Core.Deepest"));
            const StateMachineBehaviourVectorDescription& table = controller->GetStateMachineBehaviourVectorDescription();
            // Behaviours on nested sub-state machines are keyed by the full path with all the
            // enclosing names. The short name would find nothing here.
            EXPECT_EQ(table.Find(StateKey{Hash("Base Layer.Outer.Inner"), 0}).m_Count, 1u);
            EXPECT_EQ(table.Find(StateKey{Hash("Base Layer.Outer.Inner.Core"), 0}).m_Count, 1u);
        }
}

// Seeds of the controller asset fuzz target from every description of the data folder, as the
// tool writes them: streamed in both byte orders, and checked in every stored state and node
// version (the target's version bits pick the matching tree), the current one swapped as well.
TEST_F(ControllerFixtureFileTest, DISABLED_WriteDescribedFuzzSeeds)
{
    // The DISABLED_ prefix keeps googletest from running this in a normal run, because it writes
    // files. When it is run on purpose, the target folder has to be named in the environment.
    const char* corpus = std::getenv("ORVANE_FUZZ_CORPUS");
    ASSERT_NE(corpus, nullptr);
    const auto write = [&](const std::string& name, uint8_t selector, const std::vector<uint8_t>& data)
    {
        EXPECT_TRUE(AnimationTesting::WriteFuzzSeed(corpus, "controller_asset", name, selector, data.data(), data.size()))
            << name;
    };
    for (const char* file : kDataDescriptions)
    {
        // Takes off the five characters of ".json", so "layered-controller.json" gives seeds that
        // start with "layered-controller".
        const std::string name = std::string(file).substr(0, std::strlen(file) - 5);
        const ControllerFileFixture description = DataDescription(file);
        for (const int stateVersion : {3, 2, 1})
            for (const int nodeVersion : {2, 1})
                for (const bool swap : {false, true})
                {
                    const bool current = stateVersion == 3 && nodeVersion == 2;
                    // Older versions are written in native order only. That leaves six native
                    // objects and one swapped for each description, or nine seeds, as the two
                    // current ones are also streamed.
                    if (swap && !current)
                        continue;
                    DescribedControllerOptions options;
                    options.swap = swap;
                    options.stateVersion = stateVersion;
                    options.nodeVersion = nodeVersion;
                    std::vector<uint8_t> object;
                    TypeTree tree;
                    std::string error;
                    ASSERT_TRUE(WriteControllerObject(description, options, object, tree, error)) << error;
                    // State version 2 sets 4, version 1 sets 8, node version 1 sets 16, and the
                    // current versions set nothing. State 1 with node 1 gives 24, and the checked
                    // native read adds 2, for a selector of 26.
                    const uint8_t versions =
                        uint8_t((stateVersion == 2 ? 4 : stateVersion == 1 ? 8 : 0) | (nodeVersion == 1 ? 16 : 0));
                    // Streamed seeds exist for the current versions alone, while the call after
                    // this one writes a checked seed for whatever object the loop has reached.
                    if (current)
                        write(name + (swap ? "-swapped" : ""), swap ? uint8_t(1) : uint8_t(32), object);
                    write(name + "-checked-s" + std::to_string(stateVersion) + "n" + std::to_string(nodeVersion) +
                              (swap ? "-swapped" : ""),
                          uint8_t((swap ? 3 : 2) | versions), object);
                }
    }
}

TEST_F(ControllerFixtureFileTest, DescriptionsTheToolCannotWriteAreRefusedWithTheirReason)
{
    // The text around the given members is complete and valid, so the fault in them is the reason
    // for the refusal.
    const auto with = [](const std::string& members)
    { return R"({"clips": ["Idle"], "states": [{"name": "A", "clip": 0}, {"name": "B"}], )" + members + "}"; };
    // A state M over the motion, with float F, int I and trigger G.
    const auto motion = [](const std::string& text)
    {
        return R"({"clips": ["Idle"], "parameters": [{"name": "F", "type": "float"}, {"name": "I", "type": "int"},
                   {"name": "G", "type": "trigger"}], "states": [{"name": "M", "motion": )" +
               text + "}]}";
    };
    struct Case
    {
        std::string text;
        const char* error;
    };
    // Some of these fail in the parser and others in the writer. An added layer has index 1, so
    // "syncedLayer": 1 would make it follow itself; the base layer has two states, so [0] is one
    // clip short; and [0, 5] names a clip that the list lacks.
    const Case cases[] = {
        {"{\"states\": [", "the description is no JSON"},
        {R"({"clips": ["Dance"]})", "no fixture clip is named \"Dance\" (Idle, Wave or Bow)"},
        {R"({"clips": 3})", "a description is {\"name\", \"clips\""},
        {with(R"("layers": [{"name": "L", "states": "A"}])"), "an animator controller is"},
        {with(R"("subMachines": [{"name": "S", "states": ["A"], "entry": "A", "exit": "A"}])"),
         "layer 'Base Layer': sub-state machine 'S' holds states of no other"},
        {with(R"("subMachines": [{"name": "S", "states": ["A"], "entry": "B", "exit": "B"}])"),
         "layer 'Base Layer': sub-state machine 'S' holds states of no other"},
        {with(R"("transitions": [{"from": "B", "to": "Exit"}])"), "transition 'B' to 'Exit'"},
        {with(R"("layers": [{"name": "L", "syncedLayer": 1, "syncedClips": [0, 0]}])"), "layer 'L' follows"},
        {with(R"("layers": [{"name": "L", "syncedLayer": 0, "syncedClips": [0]}])"), "layer 'L' follows"},
        {with(R"("layers": [{"name": "L", "syncedLayer": 0, "syncedClips": [0, 5]}])"), "layer 'L' follows"},
        {with(R"("layers": [{"name": "Base Layer", "states": [{"name": "A"}]}])"), "layer 'Base Layer': a new name"},
        {with(R"("layers": [{"name": "L", "mask": "left", "states": [{"name": "A"}]}])"), "layer 'L': a new name"},
        {with(R"("behaviours": [{"on": "C"}])"), "behaviour on 'C'"},
        {with(R"("subMachines": [{"name": "S", "states": ["A"], "entry": "A", "exit": "Exit"}])"),
         "layer 'Base Layer': sub-state machine 'S' holds states of no other"},
        {with(R"("subMachines": [{"name": "S", "states": ["A"], "entry": "T", "exit": "B",
                  "subMachines": [{"name": "T", "entry": "A", "exit": "Exit"}]}])"),
         "layer 'Base Layer': sub-state machine 'T' holds states of no other"},
        {motion(R"({"blend": "1d", "parameters": ["F"], "children": [{"threshold": 1, "clip": 0}, {"threshold": 1, "clip": 0}]})"),
         "state 'M': a '1d' motion"},
        {motion(R"({"blend": "1d", "parameters": ["I"], "children": [{"clip": 0}]})"), "state 'M': a '1d' motion"},
        {motion(R"({"blend": "freeform2d", "parameters": ["F"], "children": [{"clip": 0}]})"),
         "state 'M': a 'freeform2d' motion"},
        {motion(R"({"blend": "direct", "children": [{"parameter": "G", "clip": 0}]})"), "state 'M': a 'direct' motion"},
        {motion(R"({"blend": "spin", "children": [{"clip": 0}]})"), "state 'M': a 'spin' motion"},
        {motion(R"({"blend": "1d", "parameters": ["F"], "children": []})"), "state 'M': a '1d' motion"},
        {motion(R"({"blend": "1d", "parameters": ["F"], "children": [{"clip": 4}]})"),
         "state 'M': a motion without a blend plays a listed clip"},
        {motion(R"({"blend": "1d", "parameters": ["F"], "children": [{"clip": 0, "motion": {"clip": 0}}]})"),
         "an animator controller is"},
        {R"({"clips": ["Idle"], "clipIDs": [1, 2], "states": [{"name": "A"}]})", "clip IDs: one per clip"},
        {R"({"clips": ["Idle"], "clipIDs": [-1], "states": [{"name": "A"}]})", "a description is {\"name\""},
        {with(R"("layers": [{"name": "L", "syncedLayer": 0, "syncedClips": [0, 0]}], "behaviours": [{"layer": 1, "on": "A"}])"),
         "behaviour on 'A'"},
    };
    // Counted before the first case, so that an object left behind by any refusal shows at the
    // end.
    const size_t objects = Object::GetLoadedObjectCount();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ControllerFileFixture description;
        std::string error;
        std::vector<uint8_t> bytes;
        // The writer runs only on what the parser accepted, and otherwise the bytes stay empty. A
        // refusal from either of them thus meets the same checks below.
        if (ParseControllerDescription(c.text, description, error))
            bytes = WriteControllerFixture(description, {}, error);
        EXPECT_TRUE(bytes.empty());
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. The table can then leave out the long tail of a message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    EXPECT_EQ(Object::GetLoadedObjectCount(), objects) << "a refused description leaves nothing behind";
}

// A content source's descriptions: built by the same library, stored, loaded and awake.
TEST_F(ControllerFixtureFileTest, ContentSourcesDescribeControllersAndGenericClips)
{
    // The clip is listed before the controller although its ID is higher. The controller names it
    // by ID in m_AnimationClips, and the state's "clip": 0 is an index into that list.
    const std::string source = R"({"file": "anim.assets", "objects": [
        {"id": 2, "class": "AnimationClip", "name": "Rise", "genericClip": {"length": 0.5, "loop": true,
          "curves": [{"path": "Arm", "keys": [[0, 0], [0.5, 90]]},
                     {"path": "Arm/Hand", "classID": 23, "attribute": "material._Color.g", "keys": [[0, 1]]}]}},
        {"id": 1, "class": "AnimatorController", "name": "Arms", "fields": {"m_AnimationClips": [{"id": 2}]},
          "animatorController": {"parameters": [{"name": "Speed", "type": "float", "value": 0.5}],
            "states": [{"name": "Rest"}, {"name": "Rise", "clip": 0, "speed": 2}],
            "transitions": [{"from": "Rest", "to": "Rise", "duration": 0.1,
                             "conditions": [{"mode": "greater", "parameter": "Speed", "threshold": 1}]},
                            {"from": "Any", "to": "Rest", "exitTime": 0.9}]}}]})";
    BuiltContentFiles::WriteBuiltContent(source, folder);
    PersistentManager& manager = GetPersistentManager();
    AnimatorController* controller =
        PPtr<AnimatorController>::FromInstanceID(manager.GetInstanceIDFromPathAndFileID(folder.Path("anim.assets"), 1));
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->GetAsset(), nullptr);
    const torvik::statemachine::StateMachineConstant& machine = *controller->GetAsset()->m_StateMachineArray[0];
    ASSERT_EQ(machine.m_StateConstantCount, 2u);
    EXPECT_FLOAT_EQ(machine.m_StateConstantArray[1]->m_Speed, 2.0f);
    // A transition from "Any" belongs to the machine as a whole and is stored there, not on one of
    // its states.
    ASSERT_EQ(machine.m_AnyStateTransitionConstantCount, 1u);
    EXPECT_TRUE(machine.m_AnyStateTransitionConstantArray[0]->m_HasExitTime);
    const torvik::statemachine::ConditionConstant& condition =
        *machine.m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_ConditionConstantArray[0];
    EXPECT_EQ(condition.m_ConditionMode, uint32_t(torvik::statemachine::kConditionModeGreater));
    EXPECT_FLOAT_EQ(condition.m_EventThreshold, 1.0f);
    EXPECT_FLOAT_EQ(controller->GetAsset()->m_DefaultValues->m_FloatValues[0], 0.5f);
    AnimationClip* clip = controller->GetAnimationClips()[0];
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(clip->GetRuntimeAsset(), nullptr);
    EXPECT_TRUE(clip->GetRuntimeAsset()->m_LoopTime);
    const torvik::animation::DenseClip& dense = clip->GetRuntimeAsset()->m_Clip->m_DenseClip;
    // Four curves for the arm's rotation as a quaternion and one for the single colour channel.
    ASSERT_EQ(dense.m_CurveCount, 5u);
    ASSERT_EQ(dense.m_FrameCount, 16) << "half a second at 30 frames a second, both ends";
    // Samples are stored frame after frame with five values in each, so the last of the 16 frames
    // starts at 15 x 5 = 75. Its values are the quaternion's x, y, z and w, then the colour
    // channel. A turn of 90 degrees about z gives the sine and cosine of 45 degrees.
    const float* last = dense.m_SampleArray.Get() + 15 * 5;
    EXPECT_NEAR(last[2], std::sin(float(M_PI) / 4.0f), 1e-6f) << "90 degrees about z";
    EXPECT_NEAR(last[3], std::cos(float(M_PI) / 4.0f), 1e-6f);
    // The colour curve has a single key at time 0, and its value holds to the last frame.
    EXPECT_FLOAT_EQ(last[4], 1.0f);

    // In order: a list where a description object belongs, a controller description on a clip, a
    // text as a key's value, and a state playing clip 0 of a controller that lists no clips.
    const char* refused[] = {
        R"({"file": "bad.assets", "objects": [{"id": 1, "class": "AnimatorController", "animatorController": []}]})",
        R"({"file": "bad.assets", "objects": [{"id": 1, "class": "AnimationClip", "animatorController": {}}]})",
        R"({"file": "bad.assets", "objects": [{"id": 1, "class": "AnimationClip", "genericClip":
            {"curves": [{"path": "A", "keys": [[0, "up"]]}]}}]})",
        R"({"file": "bad.assets", "objects": [{"id": 1, "class": "AnimatorController", "animatorController":
            {"states": [{"name": "A", "clip": 0}]}}]})",
    };
    for (const char* bad : refused)
    {
        ContentFile file;
        std::string error;
        EXPECT_FALSE(BuildContentFile(bad, file, error)) << bad;
        EXPECT_NE(error.find("bad.assets: object 1 has a bad animation description"), std::string::npos) << error;
    }
}

// Avatars in a content source: the fixture tool's rig, a humanoid or a generic one, stored with
// the path of every node in its name table.
TEST_F(ControllerFixtureFileTest, ContentSourcesDescribeAvatarsByTheirRig)
{
    const std::string source = R"({"file": "avatars.assets", "objects": [
        {"id": 1, "class": "Avatar", "name": "Walker", "avatar": {"rig": "humanoid"}},
        {"id": 2, "class": "Avatar", "name": "Crate", "avatar": {"rig": "generic"}}]})";
    BuiltContentFiles::WriteBuiltContent(source, folder);
    PersistentManager& manager = GetPersistentManager();
    const auto load = [&](int64_t id)
    { return PPtr<Avatar>::FromInstanceID(manager.GetInstanceIDFromPathAndFileID(folder.Path("avatars.assets"), id)); };
    Avatar* walker = load(1);
    Avatar* crate = load(2);
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(crate, nullptr);
    EXPECT_TRUE(walker->IsValid());
    EXPECT_TRUE(walker->IsHuman());
    EXPECT_TRUE(crate->IsValid());
    EXPECT_FALSE(crate->IsHuman());
    EXPECT_TRUE(crate->HasRootMotion());
    for (const Avatar* avatar : {walker, crate})
    {
        const torvik::skeleton::Skeleton& skeleton = *avatar->GetAsset()->m_AvatarSkeleton;
        ASSERT_GT(skeleton.m_Count, 1u);
        for (uint32_t node = 0; node < skeleton.m_Count; ++node)
        {
            // A node's ID is the hash of its path, and the name table leads from the ID back to
            // the path. Hashing the path found must therefore give the ID that was looked up.
            const auto path = avatar->GetTOS().find(skeleton.m_ID[node]);
            ASSERT_NE(path, avatar->GetTOS().end()) << "node " << node << " has its path";
            EXPECT_EQ(Hash(path->second.c_str()), skeleton.m_ID[node]);
        }
    }
    EXPECT_EQ(walker->GetTOS().count(Hash("Root/Hips/Spine")), 1u);
    // An unknown rig name, a plain text in place of the object, and an object that names no rig.
    for (const char* bad : {R"({"rig": "robot"})", R"("humanoid")", R"({})"})
    {
        ContentFile file;
        std::string error;
        const std::string text = std::string(R"({"file": "bad.assets", "objects": [{"id": 1, "class": "Avatar", "avatar": )") +
                                 bad + "}]}";
        EXPECT_FALSE(BuildContentFile(text, file, error)) << bad;
        EXPECT_NE(error.find("bad.assets: object 1 has a bad animation description"), std::string::npos) << error;
    }
}

// An override controller in a content source: its stored fields name the controller and the
// pairs, and it loads playing the controller's machine with the override's clip.
TEST_F(ControllerFixtureFileTest, ContentSourcesDescribeOverrideControllersByTheirFields)
{
    const std::string source = R"({"file": "over.assets", "objects": [
        {"id": 2, "class": "AnimationClip", "name": "Rise", "genericClip": {"curves": [{"path": "Arm", "keys": [[0, 0], [0.5, 90]]}]}},
        {"id": 3, "class": "AnimationClip", "name": "Fall", "genericClip": {"curves": [{"path": "Arm", "keys": [[0, 0], [0.5, -90]]}]}},
        {"id": 1, "class": "AnimatorController", "name": "Arms", "fields": {"m_AnimationClips": [{"id": 2}]},
          "animatorController": {"states": [{"name": "Rise", "clip": 0}]}},
        {"id": 4, "class": "AnimatorOverrideController", "name": "Arms Down",
          "fields": {"m_Controller": {"id": 1}, "m_Clips": [{"m_OriginalClip": {"id": 2}, "m_OverrideClip": {"id": 3}}]}}]})";
    BuiltContentFiles::WriteBuiltContent(source, folder);
    PersistentManager& manager = GetPersistentManager();
    const std::string path = folder.Path("over.assets");
    AnimatorOverrideController* over =
        PPtr<AnimatorOverrideController>::FromInstanceID(manager.GetInstanceIDFromPathAndFileID(path, 4));
    ASSERT_NE(over, nullptr);
    // The reference is compared by instance ID, which shows where it points whatever the state of
    // the object behind it.
    EXPECT_EQ(over->GetAnimatorController().GetInstanceID(), manager.GetInstanceIDFromPathAndFileID(path, 1));
    ASSERT_NE(over->GetAsset(), nullptr) << "the overridden controller's machine";
    const AnimationClipVector clips = over->GetAnimationClips();
    ASSERT_EQ(clips.size(), 1u);
    // Both lists use the same order: index 0 is the clip that plays, Fall, and the original it
    // stands in for, Rise.
    EXPECT_EQ(clips[0].GetInstanceID(), manager.GetInstanceIDFromPathAndFileID(path, 3));
    EXPECT_EQ(over->GetOriginalClips()[0].GetInstanceID(), manager.GetInstanceIDFromPathAndFileID(path, 2));
}

// Builds the walker in memory, plays a controller on it and reads the outcome back from the scene:
// the upper bone's angle, the cube's colour and the current state. m_Upper and m_Cube belong to
// the walker made last, so a test works with one walker at a time and asks nothing of them once it
// is destroyed.
class ControllerFixtureSceneTest : public AnimatorTesting::AnimatorTest
{
protected:
    // The renderers' material bindings, which the animation module's interface takes when the
    // module is loaded, and the shader property names they bind (the test's object model starts
    // neither).
    void SetUp() override
    {
        AnimatorTesting::AnimatorTest::SetUp();
        Prismel::CommonPropertyNames::StaticInitialize();
        // TearDown sets the interface back to null and not to an earlier value, so none may be set
        // when the test begins.
        ASSERT_EQ(GetIAnimation(), nullptr);
        SetIAnimation(&m_Animation);
        InitializeRendererAnimationBindingInterface();
    }
    void TearDown() override
    {
        // The bindings are cleaned up while m_Animation is still the current interface. The
        // property names go last, after the base fixture has taken the scene down.
        CleanupRendererAnimationBindingInterface();
        SetIAnimation(nullptr);
        AnimatorTesting::AnimatorTest::TearDown();
        Prismel::CommonPropertyNames::StaticCleanup();
    }
    Orvane::GameObject& Make(const char* name, Transform* parent, bool renderer = false)
    {
        // The list of component names ends at the first null. Without a renderer that is the
        // "MeshRenderer" position, and the last argument is then not reached.
        Orvane::GameObject& go =
            CreateGameObjectWithHideFlags(name, true, 0, "Transform", renderer ? "MeshRenderer" : nullptr, nullptr);
        if (parent != nullptr)
            go.GetComponentTransform().SetParent(parent, Transform::kLocalPositionStays);
        return go;
    }
    // The walker rig: Walker / Lower / Middle / Upper / UpperCube (a renderer), its animator
    // playing controller.
    Animator& MakeWalker(RuntimeAnimatorController& controller)
    {
        Orvane::GameObject& walker = CreateGameObjectWithHideFlags("Walker", true, 0, "Transform", nullptr);
        Transform& lower = Make("Lower", &walker.GetComponentTransform()).GetComponentTransform();
        Transform& middle = Make("Middle", &lower).GetComponentTransform();
        m_Upper = &Make("Upper", &middle).GetComponentTransform();
        m_Cube = Make("UpperCube", m_Upper, true).QueryComponent<Renderer>();
        // The animator is added and given its controller when the bones already stand. One that
        // joins the rig later is not driven until a rebind, as a test below shows.
        AddComponents(walker, "Animator", nullptr);
        Animator& animator = *walker.QueryComponent<Animator>();
        animator.SetRuntimeAnimatorController(&controller);
        return animator;
    }
    // The walker playing the wave controller with the given condition.
    Animator& MakeWalker(const std::string& condition)
    {
        auto& controller = *ObjectTransferTesting::Produce<AnimatorController>();
        std::string error;
        // The order matters: the controller's states name their clips by index, so Idle has to be
        // 0 and Wave 1.
        for (const GenericClipFixture& description : {IdleClip(), WaveClip()})
        {
            auto& clip = *ObjectTransferTesting::Produce<AnimationClip>();
            EXPECT_TRUE(FillGenericClip(description, clip, error)) << error;
            controller.EditAnimationClips().push_back(PPtr<AnimationClip>(&clip));
        }
        // The clips have to be listed first, because filling the controller checks its clip
        // indices against that list.
        EXPECT_TRUE(FillAndWakeAnimatorController(WaveController(condition), controller, error)) << error;
        return MakeWalker(controller);
    }
    // The upper bone's turn about z, in degrees.
    float UpperAngle() const
    {
        const Quaternionf q = m_Upper->GetLocalRotation();
        // Holds for a turn about z alone, where z is the sine and w the cosine of half the angle.
        // For 60 degrees they are 0.5 and 0.866, atan2 gives 30 degrees, and doubling it gives 60.
        return 2.0f * std::atan2(q.z, q.w) * 180.0f / float(M_PI);
    }
    // The cube's colour (r, g, b, a) as its animated property sheet holds it; -1s without one.
    Vector4f CubeColor() const
    {
        // The renderer may have no sheet, or one without the colour. Both cases give -1s, which
        // the clips here don't produce, so a missing colour can't be taken for black.
        const ShaderPropertySheet* sheet = m_Cube->GetCustomProperties();
        Prismel::FastPropertyName color;
        color.Init("_Color");
        const int index = sheet == nullptr ? -1 : sheet->FindPropertyIndex(color, ShaderPropertySheet::kVector);
        return index < 0 ? Vector4f(-1.0f, -1.0f, -1.0f, -1.0f) : sheet->GetVectorValueInsRGBSpace(index);
    }
    float CubeRed() const { return CubeColor().x; }
    void Frames(int count)
    {
        // Thirty frames make one second, the scale in which the tests count their waits.
        for (int i = 0; i < count; ++i)
            Frame(1.0 / 30.0);
    }
    bool InState(Animator& animator, const char* name)
    {
        AnimatorStateInfo info;
        // The record is looked at only when the query succeeds. Its hash is compared as unsigned,
        // to match what Hash returns.
        return animator.GetAnimatorStateInfo(0, kCurrentState, info) && uint32_t(info.m_ShortNameHash) == Hash(name);
    }
    // Registered by address in SetUp, so it has to live until TearDown has cleared the interface.
    TorvikAnimation m_Animation;
    Transform* m_Upper = nullptr;
    Renderer* m_Cube = nullptr;
};

TEST_F(ControllerFixtureSceneTest, TheRigWavesOnlyAfterItsParameterIsSet)
{
    for (const char* condition : {"trigger", "bool"})
    {
        SCOPED_TRACE(condition);
        Animator& animator = MakeWalker(condition);
        WarmUp();
        // A third of a second without the parameter: time alone must not move the machine out of
        // Idle.
        Frames(10);
        EXPECT_TRUE(InState(animator, "Idle"));
        EXPECT_NEAR(UpperAngle(), 0.0f, 1e-3f);
        EXPECT_NEAR(CubeRed(), 0.0f, 1e-3f) << "Idle paints the cube blue";

        const int wave = int(Hash("Wave"));
        EXPECT_EQ(std::string(condition) == "trigger" ? animator.SetTrigger(wave) : animator.SetBool(wave, true),
                  int(kParameterIsValid));
        // Three frames are 0.1 s, halfway through the transition. The 27 that follow complete one
        // second, by which time the transition is over and the clip has reached its end pose.
        Frames(3);
        EXPECT_TRUE(animator.IsInTransition(0)) << "the 0.2 s transition is under way";
        Frames(27);
        EXPECT_TRUE(InState(animator, "Wave"));
        EXPECT_FALSE(animator.IsInTransition(0));
        EXPECT_NEAR(UpperAngle(), 60.0f, 1e-2f);
        EXPECT_NEAR(CubeRed(), 1.0f, 1e-3f);
        if (std::string(condition) == "trigger")
        {
            // Starts as true, so a call that wrote nothing would fail the check. A trigger can be
            // read back as a bool.
            bool set = true;
            animator.GetBool(wave, set);
            EXPECT_FALSE(set) << "the transition used the trigger up";
        }
        // The walker goes at the end of the pass, and the next one makes its own and points
        // m_Upper and m_Cube at it.
        DestroyObjectHighLevel(&animator.GetGameObject());
    }
}

TEST_F(ControllerFixtureSceneTest, AReplacedBoneIsWrittenAfterTheRebindAndItsOldOneNoLonger)
{
    Animator& animator = MakeWalker("trigger");
    WarmUp();
    EXPECT_EQ(animator.SetTrigger(int(Hash("Wave"))), int(kParameterIsValid));
    Frames(30);
    ASSERT_NEAR(UpperAngle(), 60.0f, 1e-2f);
    // The waving bone goes; frames before the rebind write nothing where it was.
    Transform& middle = *m_Upper->GetParent();
    // The cube hangs below this bone, so m_Cube must not be used in the rest of this test either.
    DestroyObjectHighLevel(&m_Upper->GetGameObject());
    m_Upper = nullptr;
    Frames(2);
    // The new bone has the name and parent of the old one, and so the same path. It still stays at
    // rest, because the animator looks paths up when it binds and not in each frame.
    m_Upper = &Make("Upper", &middle).GetComponentTransform();
    Frames(2);
    EXPECT_NEAR(UpperAngle(), 0.0f, 1e-6f) << "a new bone is not bound before the rebind";
    // The rebind starts the controller over, in Idle.
    animator.Rebind();
    // The trigger is set a second time because the first one was used up before the rebind.
    EXPECT_EQ(animator.SetTrigger(int(Hash("Wave"))), int(kParameterIsValid));
    Frames(30);
    EXPECT_NEAR(UpperAngle(), 60.0f, 1e-2f) << "the rebound bone is written";
    DestroyObjectHighLevel(&animator.GetGameObject());
}

TEST_F(ControllerFixtureSceneTest, DescriptionsOutsideTheLimitsAreRefusedAndChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct ClipCase
    {
        const char* what;
        GenericClipFixture clip;
    };
    // Each description starts as the valid wave clip and gets a single fault, so that no other
    // reason can explain its refusal.
    GenericClipFixture longClip = WaveClip();
    longClip.length = 1e6f;
    GenericClipFixture nanKey = WaveClip();
    nanKey.curves[0].keys[1].second = nan;
    GenericClipFixture backwards = WaveClip();
    backwards.curves[0].keys = {{0.5f, 0.0f}, {0.1f, 1.0f}};
    GenericClipFixture badProperty = WaveClip();
    // An accepted colour attribute names a material property and a channel, as "material._Color.g"
    // does in a test above.
    badProperty.curves[1].attribute = "m_Color";
    GenericClipFixture noKeys = WaveClip();
    noKeys.curves[2].keys.clear();
    const ClipCase clipCases[] = {{"too many frames", longClip},
                                  {"a NaN value", nanKey},
                                  {"keys out of order", backwards},
                                  {"no material property", badProperty},
                                  {"a curve without keys", noKeys}};
    for (const ClipCase& c : clipCases)
    {
        auto& clip = *ObjectTransferTesting::Produce<AnimationClip>();
        std::string error;
        EXPECT_FALSE(FillGenericClip(c.clip, clip, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // The refusal must come before the clip is given a runtime asset, so that the object isn't
        // left half filled.
        EXPECT_EQ(clip.GetRuntimeAsset(), nullptr) << c.what;
    }

    struct ControllerCase
    {
        const char* what;
        ControllerFixture controller;
    };
    ControllerFixture unknownState = WaveController("trigger");
    unknownState.transitions[0].to = "Jump";
    ControllerFixture missingClip = WaveController("trigger");
    // The list below has two clips, so 2 is the first index past its end.
    missingClip.states[1].clip = 2;
    ControllerFixture unknownParameter = WaveController("trigger");
    unknownParameter.transitions[0].conditions[0].parameter = "Jump";
    ControllerFixture badMode = WaveController("trigger");
    badMode.transitions[0].conditions[0].mode = "sometimes";
    ControllerFixture twice = WaveController("trigger");
    twice.states[1].name = "Idle";
    ControllerFixture nanDuration = WaveController("trigger");
    nanDuration.transitions[0].duration = nan;
    ControllerFixture noStates;
    const ControllerCase controllerCases[] = {{"a transition to no state", unknownState},
                                              {"a clip the list lacks", missingClip},
                                              {"a condition on no parameter", unknownParameter},
                                              {"an unknown condition mode", badMode},
                                              {"a repeated state name", twice},
                                              {"a NaN duration", nanDuration},
                                              {"no states", noStates}};
    for (const ControllerCase& c : controllerCases)
    {
        auto& controller = *ObjectTransferTesting::Produce<AnimatorController>();
        // Two empty clips make the indices 0 and 1 valid. Without them every controller here that
        // plays a clip could be refused for that and not for its own fault.
        for (int i = 0; i < 2; ++i)
            controller.EditAnimationClips().push_back(
                PPtr<AnimationClip>(ObjectTransferTesting::Produce<AnimationClip>()));
        std::string error;
        EXPECT_FALSE(FillAnimatorController(c.controller, controller, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(controller.GetAsset(), nullptr) << c.what;
        // The name table is checked too: a refused controller must not keep the names of its
        // states and parameters.
        EXPECT_TRUE(controller.GetTOS().empty()) << c.what;
    }
}

// Override controllers written by the fixture tool over the wave controller's file, loaded back
// and played on the walker: the files sit in one folder and name each other by file name.
class OverrideFixtureSceneTest : public ControllerFixtureSceneTest
{
protected:
    void SetUp() override
    {
        ControllerFixtureSceneTest::SetUp();
        InitPathNamePersistentManager();
        InitializeAsyncReadManager();
    }
    void TearDown() override
    {
        // Taken down in the reverse of the order in SetUp, so the persistent manager is still
        // there while the read manager goes.
        CleanupAsyncReadManager();
        CleanupPersistentManager();
        ControllerFixtureSceneTest::TearDown();
    }
    // Writes the file under its name in the folder, found by that name.
    void Store(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        folder.Write(name, std::string(bytes.begin(), bytes.end()));
        // The tool's files refer to each other by bare names such as "walker.assets". The remap
        // leads such a name to the temporary folder, both for those references and for Load below.
        GetPersistentManager().SetPathRemap(name, folder.Path(name));
    }
    template<class T>
    T* Load(const std::string& name, int64_t localID = 1)
    {
        // The ID is asked for by the bare name and not by the full path, so that it is the same
        // one that references between the files resolve to.
        return PPtr<T>::FromInstanceID(GetPersistentManager().GetInstanceIDFromPathAndFileID(name, localID));
    }
    // Members are destroyed in reverse order, so the folder is removed while the file system still
    // stands.
    ScopedFileSystem fileSystem;
    TemporaryFolder folder;
};

TEST_F(OverrideFixtureSceneTest, TheOverridingClipIsWhatMovesTheRig)
{
    std::string error;
    Store("walker.assets", WriteControllerFixture({"trigger", false}, error));
    ASSERT_TRUE(error.empty()) << error;
    // An override of an override: "inner.assets" bows in Wave, the outer one also in Idle.
    Store("inner.assets", WriteOverrideFixture({"walker.assets", {{"Wave", "Bow"}}, false}, error));
    ASSERT_TRUE(error.empty()) << error;

    // The angles are in degrees. Idle rests at 0; the wave ends at 60 with red 1 and green 0.1;
    // the bow ends at -60 with red 0 and green 1. A wrong clip therefore shows in both the angle
    // and the colour.
    struct Case
    {
        const char* what;
        OverrideFixtureOptions options;
        float idleAngle, waveAngle;
        float waveRed, waveGreen;
    };
    // In the last row the outer file overrides only Idle and the inner one only Wave, yet both
    // states bow. The pairs of the two levels must therefore add up, with neither hiding the
    // other.
    const Case cases[] = {
        {"Wave bows", {"walker.assets", {{"Wave", "Bow"}}, false}, 0.0f, -60.0f, 0.0f, 1.0f},
        {"Wave bows, swapped", {"walker.assets", {{"Wave", "Bow"}}, true}, 0.0f, -60.0f, 0.0f, 1.0f},
        {"Idle bows, Wave waves", {"walker.assets", {{"Idle", "Bow"}}, false}, -60.0f, 60.0f, 1.0f, 0.1f},
        {"both bow, one clip",
         {"walker.assets", {{"Idle", "Bow"}, {"Wave", "Bow"}}, false},
         -60.0f,
         -60.0f,
         0.0f,
         1.0f},
        {"nested: Idle bows over an override where Wave bows",
         {"inner.assets", {{"Idle", "Bow"}}, false},
         -60.0f,
         -60.0f,
         0.0f,
         1.0f},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string name = "override" + std::to_string(n++) + ".assets";
        Store(name, WriteOverrideFixture(c.options, error));
        ASSERT_TRUE(error.empty()) << error;
        auto* over = Load<AnimatorOverrideController>(name);
        ASSERT_NE(over, nullptr);
        EXPECT_EQ(over->GetAnimatorController().GetInstanceID(),
                  GetPersistentManager().GetInstanceIDFromPathAndFileID(c.options.controllerPath, 1))
            << "the override names the other file's controller";
        // GetAnimatorController gives the next controller down, which in the nested case is the
        // inner override. The effective one is the controller at the end of the chain, the same
        // for all five rows.
        EXPECT_EQ(AnimatorOverrideController::GetEffectiveController(over), Load<AnimatorController>("walker.assets"));
        ASSERT_NE(over->GetAsset(), nullptr);
        const AnimationClipVector clips = over->GetAnimationClips();
        // One entry for each clip of the base controller, however many of them are overridden.
        ASSERT_EQ(clips.size(), 2u);
        std::set<int> ownClips;
        for (size_t i = 0; i < c.options.pairs.size(); ++i)
        {
            ASSERT_EQ(over->GetAnimationClipOverrideVector()->size(), c.options.pairs.size());
            const AnimationClipOverride& pair = (*over->GetAnimationClipOverrideVector())[i];
            const AnimationClip* original = pair.m_OriginalClip;
            ASSERT_NE(original, nullptr);
            EXPECT_EQ(original->GetName(), c.options.pairs[i].first) << "in the pairs' order";
            // A set, so that two pairs which name the same clip count once. In the row where both
            // states bow, both pairs must refer to a single Bow stored in the file.
            ownClips.insert(pair.m_OverrideClip.GetInstanceID());
        }
        for (int id : ownClips)
            EXPECT_TRUE(id == GetPersistentManager().GetInstanceIDFromPathAndFileID(name, 2) ||
                        id == GetPersistentManager().GetInstanceIDFromPathAndFileID(name, 3));
        EXPECT_EQ(ownClips.size(), 1u) << "one clip for each override name";

        Animator& animator = MakeWalker(*over);
        WarmUp();
        // The colour is left out of the Idle checks; the angle alone tells whether the bow has
        // replaced the rest pose. The machine must also stay in Idle, whichever clip plays there.
        Frames(20);
        EXPECT_TRUE(InState(animator, "Idle"));
        EXPECT_NEAR(UpperAngle(), c.idleAngle, 1e-2f);
        EXPECT_EQ(animator.SetTrigger(int(Hash("Wave"))), int(kParameterIsValid));
        Frames(30);
        EXPECT_TRUE(InState(animator, "Wave")) << "the state machine is the overridden controller's";
        EXPECT_NEAR(UpperAngle(), c.waveAngle, 1e-2f);
        EXPECT_NEAR(CubeColor().x, c.waveRed, 1e-3f);
        EXPECT_NEAR(CubeColor().y, c.waveGreen, 1e-3f);
        DestroyObjectHighLevel(&animator.GetGameObject());
    }
}

TEST_F(OverrideFixtureSceneTest, OverridesTheToolCannotWriteAreRefusedAndLeaveNothing)
{
    std::string error;
    Store("walker.assets", WriteControllerFixture({"trigger", false}, error));
    folder.Write("clip.assets",
                 [&]
                 {
                     // A real file with a clip at local ID 1, so the refusal comes from the
                     // object's class and not from a missing file.
                     const std::vector<uint8_t> clip = WriteClipFixture({}, error);
                     return std::string(clip.begin(), clip.end());
                 }());
    // Written without Store, so its name has to be mapped by hand before the tool can find it.
    GetPersistentManager().SetPathRemap("clip.assets", folder.Path("clip.assets"));
    struct Case
    {
        OverrideFixtureOptions options;
        const char* error;
    };
    const Case cases[] = {
        {{"missing.assets", {{"Wave", "Bow"}}, false}, "missing.assets holds no animator controller at local ID 1"},
        {{"clip.assets", {{"Wave", "Bow"}}, false}, "clip.assets holds no animator controller at local ID 1"},
        {{"walker.assets", {{"Run", "Bow"}}, false}, "no clip of walker.assets is named \"Run\""},
        {{"walker.assets", {{"Wave", "Bow"}, {"Wave", "Idle"}}, false}, "the clip \"Wave\" is overridden twice"},
        {{"walker.assets", {{"Wave", "Dance"}}, false}, "no override clip is named \"Dance\" (Idle, Wave or Bow)"},
    };
    // The files' own objects, which the refusals read.
    for (int64_t id : {1, 2, 3})
        ASSERT_NE(Load<Object>("walker.assets", id), nullptr);
    ASSERT_NE(Load<Object>("clip.assets"), nullptr);
    // Counted only now that the stored files' objects are loaded. Otherwise the ones that a
    // refusal reads in would raise the count and look like leftovers.
    const size_t objects = Object::GetLoadedObjectCount();
    for (const Case& c : cases)
    {
        EXPECT_TRUE(WriteOverrideFixture(c.options, error).empty()) << c.error;
        EXPECT_EQ(error, c.error);
        error.clear();
    }
    EXPECT_EQ(Object::GetLoadedObjectCount(), objects) << "nothing made before the refusal";
}
// A described controller's file played on the walker: the trigger leads into the sub-state
// machine at its entry, on within it, and out through its exit, while a second layer at half
// weight overrides every state with the wave's pose.
using DescribedControllerSceneTest = OverrideFixtureSceneTest;

TEST_F(DescribedControllerSceneTest, TheSubStateMachineAndTheHalfWeightLayerMoveTheRig)
{
    // Walk and Run live in Moves, and "Exit" leads from there to Idle. Hold runs a machine of its
    // own at weight 0.5, and its one state plays the wave throughout.
    const char text[] = R"({"clips": ["Idle", "Wave", "Bow"], "parameters": [{"name": "Go", "type": "trigger"}],
        "states": [{"name": "Idle", "clip": 0}, {"name": "Walk", "clip": 2}, {"name": "Run", "clip": 1}],
        "subMachines": [{"name": "Moves", "states": ["Walk", "Run"], "entry": "Walk", "exit": "Idle"}],
        "transitions": [{"from": "Idle", "to": "Moves", "conditions": [{"mode": "if", "parameter": "Go"}]},
                        {"from": "Walk", "to": "Run", "conditions": [{"mode": "if", "parameter": "Go"}]},
                        {"from": "Run", "to": "Exit", "conditions": [{"mode": "if", "parameter": "Go"}]}],
        "layers": [{"name": "Hold", "weight": 0.5, "states": [{"name": "Held", "clip": 1}]}]})";
    ControllerFileFixture description;
    std::string error;
    ASSERT_TRUE(ParseControllerDescription(text, description, error)) << error;
    Store("moves.assets", WriteControllerFixture(description, {}, error));
    ASSERT_TRUE(error.empty()) << error;
    auto* controller = Load<AnimatorController>("moves.assets");
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->GetAsset(), nullptr);
    Animator& animator = MakeWalker(*controller);
    WarmUp();
    Frames(20);
    // Each state's pose half-way to the wave's (60 degrees, red 1, green 0.1).
    struct Step
    {
        const char* state;
        float angle, red, green;
    };
    // Half weight gives the mean of the state's own pose and the wave's. Walk bows, so its angle
    // is (-60 + 60) / 2 = 0 and its green (1 + 0.1) / 2 = 0.55. Run plays the wave itself, so the
    // layer changes nothing there.
    const Step steps[] = {{"Idle", 30.0f, 0.5f, 0.1f},
                          {"Walk", 0.0f, 0.5f, 0.55f},
                          {"Run", 60.0f, 1.0f, 0.1f},
                          {"Idle", 30.0f, 0.5f, 0.1f}};
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        SCOPED_TRACE(steps[i].state);
        // The first step looks at the starting state. Each later one sets the same trigger once
        // and must move on by one state: the transition uses the trigger up, or else the machine
        // would run on through the next one within the 30 frames.
        if (i > 0)
        {
            EXPECT_EQ(animator.SetTrigger(int(Hash("Go"))), int(kParameterIsValid));
            Frames(30);
        }
        // InState looks at layer 0, so the state held on the second layer doesn't enter into it.
        EXPECT_TRUE(InState(animator, steps[i].state));
        EXPECT_NEAR(UpperAngle(), steps[i].angle, 1e-2f);
        EXPECT_NEAR(CubeColor().x, steps[i].red, 1e-3f);
        EXPECT_NEAR(CubeColor().y, steps[i].green, 1e-3f);
    }
    DestroyObjectHighLevel(&animator.GetGameObject());
}
} // namespace AnimatorControllerFixtureTests
