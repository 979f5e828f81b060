// The mixer asset classes and the stored form of the mixer constant: group and snapshot IDs,
// the group walk by GUID, the constant's type tree, and round trips through both stream reads
// and the checked read.
#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/AudioMixerGroup.h"
#include "Runtime/Audio/AudioMixerSnapshot.h"
#include "Runtime/Audio/mixer/Testing/MixerConstantBuilder.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <limits>

using namespace audio::mixer;
using namespace serialize_test;

namespace
{
// Passed to StartObjectModel as a callback, so the three mixer classes are known before Make
// produces objects of them by class ID.
void RegisterMixerTestClasses()
{
    RegisterClass_AudioMixer();
    RegisterClass_AudioMixerSnapshot();
    RegisterClass_AudioMixerGroup();
}

// Fixture for tests that need real mixer objects. It runs the object model for the length of one
// test and owns the objects that Make hands out.
class AudioMixerAssetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectModelTesting::StartObjectModel(&RegisterMixerTestClasses);
        InitializeStdConverters();
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of the setup. The objects must be deleted before
        // StopObjectModel, while the model that produced them is still running.
        CleanupStdConverters();
        for (Object* object : made)
            delete_object_internal(object);
        ObjectModelTesting::StopObjectModel();
    }
    template<class T>
    T& Make()
    {
        // The cast holds because the object is produced from T's own class ID. The pointer is
        // recorded at once, so a test that stops early at a failed assertion still has its objects
        // deleted.
        T* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemAudio, kCreateObjectDefault));
        made.push_back(object);
        return *object;
    }
    // Holds pointers, so the references returned by Make stay valid when the vector grows.
    std::vector<Object*> made;
};

// The constant as a stored field of its own, transferred with the allocator as user data.
struct StoredConstant
{
    // StoredOlder below returns the same name, so that a stream written by it can pass for an
    // earlier form of this type.
    static const char* GetTypeString() { return "StoredConstant"; }
    // Neither pointer is owned: whoever fills in the struct keeps the constant and the allocator
    // alive through the transfer.
    AudioMixerConstant* constant = nullptr;
    torvik::memory::Allocator* allocator = nullptr;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The previous user data is put back afterwards, because this transfer can run in the
        // middle of a larger one, as in StoredMixer, whose other fields should not see the
        // allocator.
        void* outer = transfer.GetUserData();
        transfer.SetUserData(allocator);
        transfer.Transfer(*constant, "m_MixerConstant");
        transfer.SetUserData(outer);
    }
};

// A design that gives the stored arrays something to hold: groups, effects, snapshots, names and
// exposed parameters. Its value indices run from 0 to 5, and each snapshot therefore carries six
// values.
MixerDesign FullDesign()
{
    MixerDesign design;
    // Master is the root, with parent -1, and the other two hang from group 0. Music has kNoIndex
    // for its pitch and two flags set, so an absent index and true flags are stored as well.
    design.groups = {{"Master", -1, 0, 1}, {"Music", 0, 2, kNoIndex, true, false, true}, {"Voice", 0, 3}};
    MixerDesign::Effect duck, send, plugin;
    duck.type = kEffectDuckVolume;
    duck.group = 1;
    duck.parameters = {4, 5};
    send.type = kEffectSend;
    send.group = 2;
    // The send names effect 0, the duck volume, both as its target and as its predecessor, which
    // covers links from one effect to another.
    send.sendTarget = 0;
    send.wet = 3;
    send.previous = 0;
    send.bypass = true;
    plugin.type = 1001;
    plugin.group = 2;
    design.effects = {duck, send, plugin};
    design.sideChainBuffers = 1;
    design.plugins = {"First", "Second"};
    // Calm has two transition entries and Tense none, so a round trip meets both a filled and an
    // empty transition list.
    design.snapshots = {{"Calm", {0, 1, 2, 3, 4, 5}, {1, 4}, {2, 5}}, {"Tense", {-1, -2, -3, -4, -5, -6}}};
    // The exposed indices are those of the group volumes above: 2 for Music and 3 for Voice.
    design.exposed = {{"MusicVolume", 2}, {"VoiceVolume", 3}};
    return design;
}

// Compares contents and not pointers, since the two constants live in separate allocations. Counts
// are checked with ASSERT because the loops index both sides by the count of the first; a mismatch
// would otherwise read past the end of the second. A failed ASSERT leaves this helper only, and
// the calling test goes on.
void ExpectSameConstant(const AudioMixerConstant& a, const AudioMixerConstant& b)
{
    ASSERT_EQ(a.groupCount, b.groupCount);
    for (uint32_t g = 0; g < a.groupCount; ++g)
    {
        EXPECT_EQ(a.groups[g].parentConstantIndex, b.groups[g].parentConstantIndex);
        EXPECT_EQ(a.groups[g].volumeIndex, b.groups[g].volumeIndex);
        EXPECT_EQ(a.groups[g].pitchIndex, b.groups[g].pitchIndex);
        EXPECT_EQ(a.groups[g].mute, b.groups[g].mute);
        EXPECT_EQ(a.groups[g].bypassEffects, b.groups[g].bypassEffects);
        EXPECT_EQ(a.groupGUIDs[g], b.groupGUIDs[g]);
    }
    ASSERT_EQ(a.effectCount, b.effectCount);
    for (uint32_t e = 0; e < a.effectCount; ++e)
    {
        const EffectConstant& x = a.effects[e];
        const EffectConstant& y = b.effects[e];
        EXPECT_EQ(x.type, y.type);
        EXPECT_EQ(x.groupConstantIndex, y.groupConstantIndex);
        EXPECT_EQ(x.sendTargetEffectIndex, y.sendTargetEffectIndex);
        EXPECT_EQ(x.wetMixLevelIndex, y.wetMixLevelIndex);
        EXPECT_EQ(x.prevEffectIndex, y.prevEffectIndex);
        EXPECT_EQ(x.bypass, y.bypass);
        // The parameter list belongs to the single effect, so its length is checked for each
        // effect before the elements are.
        ASSERT_EQ(x.parameterIndicesCount, y.parameterIndicesCount);
        for (uint32_t p = 0; p < x.parameterIndicesCount; ++p)
            EXPECT_EQ(x.parameterIndices[p], y.parameterIndices[p]);
        EXPECT_EQ(a.effectGUIDs[e], b.effectGUIDs[e]);
    }
    EXPECT_EQ(a.numSideChainBuffers, b.numSideChainBuffers);
    ASSERT_EQ(a.snapshotCount, b.snapshotCount);
    for (uint32_t s = 0; s < a.snapshotCount; ++s)
    {
        const SnapshotConstant& x = a.snapshots[s];
        const SnapshotConstant& y = b.snapshots[s];
        EXPECT_EQ(x.nameHash, y.nameHash);
        ASSERT_EQ(x.valueCount, y.valueCount);
        for (uint32_t v = 0; v < x.valueCount; ++v)
            EXPECT_EQ(x.values[v], y.values[v]);
        // One count covers both the transition types and the transition indices.
        ASSERT_EQ(x.transitionCount, y.transitionCount);
        for (uint32_t t = 0; t < x.transitionCount; ++t)
        {
            EXPECT_EQ(x.transitionTypes[t], y.transitionTypes[t]);
            EXPECT_EQ(x.transitionIndices[t], y.transitionIndices[t]);
        }
        EXPECT_EQ(a.snapshotGUIDs[s], b.snapshotGUIDs[s]);
    }
    // The strings are built with an explicit length, so zero bytes inside a name buffer are
    // compared too and do not end the comparison early. A failed ASSERT here leaves the lambda,
    // and the remaining buffers are still compared.
    const auto sameBuffer = [](const OffsetPtr<char>& x, uint32_t xs, const OffsetPtr<char>& y, uint32_t ys)
    {
        ASSERT_EQ(xs, ys);
        EXPECT_EQ(std::string(x.Get(), xs), std::string(y.Get(), ys));
    };
    sameBuffer(a.groupNameBuffer, a.groupNameBufferSize, b.groupNameBuffer, b.groupNameBufferSize);
    sameBuffer(a.snapshotNameBuffer, a.snapshotNameBufferSize, b.snapshotNameBuffer, b.snapshotNameBufferSize);
    sameBuffer(a.pluginEffectNameBuffer, a.pluginEffectNameBufferSize, b.pluginEffectNameBuffer,
               b.pluginEffectNameBufferSize);
    ASSERT_EQ(a.numExposedParameters, b.numExposedParameters);
    for (uint32_t x = 0; x < a.numExposedParameters; ++x)
    {
        EXPECT_EQ(a.exposedParameterNames[x], b.exposedParameterNames[x]);
        EXPECT_EQ(a.exposedParameterIndices[x], b.exposedParameterIndices[x]);
    }
}

// Works for either byte order, as the reader's type decides whether values are swapped. The target
// must already hold a constant and an allocator, because StoredConstant dereferences the one and
// passes on the other.
template<class Reader>
void ReadConstant(Reader& reader, const dynamic_array<uint8_t>& bytes, StoredConstant& stored)
{
    MemoryCacheReader cacher(bytes);
    reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
    reader.Transfer(stored, "Base");
    // The read is ended while the local cacher that feeds the reader still exists.
    reader.GetCachedReader().End();
}
} // namespace

// The awake mode decides about the ID: creation from code assigns one, loading from disk leaves
// the stored one alone.
TEST_F(AudioMixerAssetTest, GroupsAndSnapshotsMadeInCodeGetFreshIDsAndLoadedOnesKeepTheirs)
{
    AudioMixerGroup& made = Make<AudioMixerGroup>();
    made.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_TRUE(made.GetGroupID().IsValid());
    AudioMixerGroup& other = Make<AudioMixerGroup>();
    other.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_NE(other.GetGroupID(), made.GetGroupID());
    AudioMixerGroup& loaded = Make<AudioMixerGroup>();
    // An ID set before the load stands for one read from a file. Replacing it would break
    // references that find the group by GUID.
    loaded.SetGroupID(OrvaneGUID(1, 2, 3, 4));
    loaded.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(loaded.GetGroupID(), OrvaneGUID(1, 2, 3, 4));
    AudioMixerSnapshot& snapshot = Make<AudioMixerSnapshot>();
    // The same snapshot is woken twice. Loading leaves its missing ID missing, and only the second
    // call, as if created from code, fills it in.
    snapshot.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(snapshot.GetSnapshotID().IsValid());
    snapshot.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_TRUE(snapshot.GetSnapshotID().IsValid());
}

TEST_F(AudioMixerAssetTest, TheGUIDWalkYieldsAGroupOncePerListEntryDepthFirstAndEntersNoCycle)
{
    AudioMixerGroup& root = Make<AudioMixerGroup>();
    AudioMixerGroup& a = Make<AudioMixerGroup>();
    AudioMixerGroup& b = Make<AudioMixerGroup>();
    AudioMixerGroup& c = Make<AudioMixerGroup>();
    root.SetGroupID(OrvaneGUID(1, 0, 0, 0));
    a.SetGroupID(OrvaneGUID(2, 0, 0, 0));
    b.SetGroupID(OrvaneGUID(3, 0, 0, 0));
    c.SetGroupID(OrvaneGUID(4, 0, 0, 0));
    const auto link = [](AudioMixerGroup& parent, AudioMixerGroup& child)
    {
        // The child is referred to by instance ID, the way a stored reference names its object.
        PPtr<AudioMixerGroup> reference;
        reference.SetInstanceID(child.GetInstanceID());
        parent.GetChildren().push_back(reference);
    };
    // The links give root the children a and b, and a the child c. Children are visited in the
    // order in which they were added.
    link(root, a);
    link(a, c);
    link(root, b);
    link(c, root); // a stored cycle
    std::vector<AudioMixerGroup*> found;
    // The walk goes root, a, c, b. Root matches once, a is not asked for, c matches twice because
    // its GUID is in the list twice, and b matches once. The result follows the walk and not the
    // order of the GUID list. Had c's link back to root been followed, root would appear again and
    // the recursion would have no end.
    root.GetGroupInGUIDListRecursive(
        {OrvaneGUID(4, 0, 0, 0), OrvaneGUID(3, 0, 0, 0), OrvaneGUID(4, 0, 0, 0), OrvaneGUID(1, 0, 0, 0)}, found);
    const std::vector<AudioMixerGroup*> expected = {&root, &c, &c, &b};
    EXPECT_EQ(found, expected);
}

// Pins the names, types and order of the stored fields. A plain stream carries no field names, so
// changing the order or width of a field makes existing data unreadable without its type tree.
TEST_F(AudioMixerAssetTest, TypeTreesFollowTheStoredLayout)
{
    MixerHeapAllocator allocator;
    StoredConstant stored{BuildMixerConstant(FullDesign(), allocator), &allocator};
    TypeTree tree;
    GenerateTree(stored, tree);
    const std::string described = Describe(tree);
    // Field names and types in order, one per line, children indented under their parent.
    std::string layout;
    // The nodes lie in depth-first order, so the level of each is enough to indent it: a node of
    // level 2 gets four spaces.
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeTreeIterator node(&tree, i);
        layout += std::string(node.GetNode().m_Level * 2, ' ') + node.Name() + " " + node.Type() + "\n";
    }
    // Each vector appears as an Array node with an int size and a data element, whose children are
    // the element's own fields. The parent index is a signed int, since the root group stores -1;
    // the other indices are unsigned.
    const std::string expected = "Base StoredConstant\n"
                                 "  m_MixerConstant AudioMixerConstant\n"
                                 "    groups vector\n"
                                 "      Array Array\n"
                                 "        size int\n"
                                 "        data GroupConstant\n"
                                 "          parentConstantIndex int\n"
                                 "          volumeIndex unsigned int\n"
                                 "          pitchIndex unsigned int\n"
                                 "          mute bool\n"
                                 "          solo bool\n"
                                 "          bypassEffects bool\n"
                                 "    groupGUIDs vector\n"
                                 "      Array Array\n"
                                 "        size int\n"
                                 "        data GUID\n"
                                 "          data[0] unsigned int\n"
                                 "          data[1] unsigned int\n"
                                 "          data[2] unsigned int\n"
                                 "          data[3] unsigned int\n"
                                 "    effects vector\n"
                                 "      Array Array\n"
                                 "        size int\n"
                                 "        data EffectConstant\n"
                                 "          type int\n"
                                 "          groupConstantIndex unsigned int\n"
                                 "          sendTargetEffectIndex unsigned int\n"
                                 "          wetMixLevelIndex unsigned int\n"
                                 "          prevEffectIndex unsigned int\n"
                                 "          bypass bool\n"
                                 "          parameterIndices vector\n"
                                 "            Array Array\n"
                                 "              size int\n"
                                 "              data unsigned int\n"
                                 "    effectGUIDs vector\n"
                                 "      Array Array\n"
                                 "        size int\n"
                                 "        data GUID\n"
                                 "          data[0] unsigned int\n"
                                 "          data[1] unsigned int\n"
                                 "          data[2] unsigned int\n"
                                 "          data[3] unsigned int\n"
                                 "    numSideChainBuffers unsigned int\n"
                                 "    snapshots vector\n"
                                 "      Array Array\n"
                                 "        size int\n"
                                 "        data SnapshotConstant\n"
                                 "          nameHash unsigned int\n"
                                 "          values vector\n"
                                 "            Array Array\n"
                                 "              size int\n"
                                 "              data float\n"
                                 "          transitionTypes vector\n"
                                 "            Array Array\n"
                                 "              size int\n"
                                 "              data unsigned int\n"
                                 "          transitionIndices vector\n"
                                 "            Array Array\n"
                                 "              size int\n"
                                 "              data unsigned int\n"
                                 "    snapshotGUIDs vector\n"
                                 "      Array Array\n"
                                 "        size int\n"
                                 "        data GUID\n"
                                 "          data[0] unsigned int\n"
                                 "          data[1] unsigned int\n"
                                 "          data[2] unsigned int\n"
                                 "          data[3] unsigned int\n"
                                 "    groupNameBuffer vector\n"
                                 "      Array Array\n"
                                 "        size int\n"
                                 "        data char\n"
                                 "    snapshotNameBuffer vector\n"
                                 "      Array Array\n"
                                 "        size int\n"
                                 "        data char\n"
                                 "    pluginEffectNameBuffer vector\n"
                                 "      Array Array\n"
                                 "        size int\n"
                                 "        data char\n"
                                 "    exposedParameterNames vector\n"
                                 "      Array Array\n"
                                 "        size int\n"
                                 "        data unsigned int\n"
                                 "    exposedParameterIndices vector\n"
                                 "      Array Array\n"
                                 "        size int\n"
                                 "        data unsigned int\n";
    // The full description of the tree is printed only when the layouts differ.
    EXPECT_EQ(layout, expected) << described;

    // The group's own fields follow the named object's.
    AudioMixerGroup& group = Make<AudioMixerGroup>();
    TypeTree groupTree;
    // The group's tree is built by a proxy transfer through the virtual call, the route by which
    // an object is transferred when only its base class is known.
    ProxyTransfer proxy(groupTree, 0, &group, int(sizeof(group)));
    group.VirtualRedirectTransfer(proxy);
    std::vector<std::string> top;
    // Only the direct children of the root are listed, so the inner fields of the GUID and of the
    // vector do not appear.
    for (TypeTreeIterator child = groupTree.Root().Children(); !child.IsNull(); child = child.Next())
        top.push_back(std::string(child.Name()) + " " + child.Type());
    const std::vector<std::string> groupFields = {"m_Name string", "m_AudioMixer PPtr<AudioMixer>", "m_GroupID GUID",
                                                  "m_Children vector"};
    EXPECT_EQ(top, groupFields);
    EXPECT_STREQ(groupTree.Root().Type(), "AudioMixerGroup");
}

// One set of bytes is read in three ways, and each result must equal the source.
TEST_F(AudioMixerAssetTest, AFullConstantRoundTripsThroughBothStreamReadsAndTheCheckedRead)
{
    MixerHeapAllocator allocator;
    StoredConstant source{BuildMixerConstant(FullDesign(), allocator), &allocator};
    const dynamic_array<uint8_t> bytes = WriteToBytes(source);
    TypeTree tree;
    GenerateTree(source, tree);

    // Variant 0 reads the bytes as written, variant 1 reads them in the opposite byte order, and
    // variant 2 matches them against the type tree.
    for (int variant = 0; variant < 3; ++variant)
    {
        SCOPED_TRACE(variant);
        // Each variant has its own allocator, so the block count at the end concerns this copy
        // alone.
        MixerHeapAllocator readAllocator;
        StoredConstant copy{CreateAudioMixerConstant(readAllocator), &readAllocator};
        if (variant == 0)
        {
            StreamedBinaryRead<false> reader;
            ReadConstant(reader, bytes, copy);
        }
        else if (variant == 1)
        {
            // Swapping is done on a copy, because the third variant still needs the original
            // bytes. The tree guides it, since the width of each field decides which bytes trade
            // places: four for an int, none for a bool or a char.
            dynamic_array<uint8_t> swapped = bytes;
            SwapStreamByTree(tree.Root(), swapped, 0);
            StreamedBinaryRead<true> reader;
            ReadConstant(reader, swapped, copy);
        }
        else
            SafeReadFromBytes(tree, bytes, copy);
        ExpectSameConstant(*source.constant, *copy.constant);
        EXPECT_EQ(ValidateAudioMixerConstant(*copy.constant), "");
        // Effects and snapshots own arrays of their own, so a count of zero live blocks shows that
        // the nested arrays were freed along with the outer ones.
        DestroyAudioMixerConstant(copy.constant, readAllocator);
        EXPECT_EQ(readAllocator.LiveBlocks(), 0u);
    }
}

namespace
{
// A stored constant whose side-chain count was written as a 16-bit field and whose groups are
// missing: the checked read converts the one and leaves the other empty.
struct OlderConstant
{
    // Carries the real constant's type name, so that its tree reads as another form of the same
    // type.
    static const char* GetTypeString() { return "AudioMixerConstant"; }
    // The field's name is the current one but its width is 16 bits, where the constant now stores
    // 32.
    uint16_t numSideChainBuffers = 3;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(numSideChainBuffers, "numSideChainBuffers");
    }
};
// Repeats the type name and the field name of StoredConstant, so the checked read can pair the two
// and descend into the constant.
struct StoredOlder
{
    static const char* GetTypeString() { return "StoredConstant"; }
    OlderConstant constant;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(constant, "m_MixerConstant");
    }
};
} // namespace

// The checked read pairs fields by name through the tree that came with the data, so it copes with
// a changed width and with absent fields. A plain stream read of these bytes could do neither.
TEST_F(AudioMixerAssetTest, TheCheckedReadConvertsAFieldOfAnotherTypeAndEmptyArraysStayNull)
{
    StoredOlder older;
    const dynamic_array<uint8_t> bytes = WriteToBytes(older);
    TypeTree tree;
    GenerateTree(older, tree);
    MixerHeapAllocator allocator;
    StoredConstant copy{CreateAudioMixerConstant(allocator), &allocator};
    SafeReadFromBytes(tree, bytes, copy);
    EXPECT_EQ(copy.constant->numSideChainBuffers, 3u);
    EXPECT_EQ(copy.constant->groupCount, 0u);
    // No groups were stored, so the array keeps the null pointer and zero count that it had when
    // the constant was created.
    EXPECT_TRUE(copy.constant->groups.IsNull());
    // A constant can thus be read without an error and still be unusable, which is why validation
    // is a separate step.
    EXPECT_EQ(ValidateAudioMixerConstant(*copy.constant), "no groups");

    // An empty constant writes every array as an empty vector and reads back with null arrays.
    StoredConstant empty{CreateAudioMixerConstant(allocator), &allocator};
    const dynamic_array<uint8_t> emptyBytes = WriteToBytes(empty);
    // The counts are two for groups and their GUIDs, two for effects, two for snapshots, three for
    // the name buffers and two for the exposed parameters. With the side-chain number that makes
    // twelve values of 4 bytes, 48 in all.
    EXPECT_EQ(emptyBytes.size(), 4u * 12); // eleven counts and the side-chain number
    for (uint8_t b : emptyBytes)
        ASSERT_EQ(b, 0);
    StoredConstant readBack{CreateAudioMixerConstant(allocator), &allocator};
    StreamedBinaryRead<false> reader;
    ReadConstant(reader, emptyBytes, readBack);
    // A stored count of zero must leave the pointer null, not pointing to an allocation of no
    // elements.
    EXPECT_TRUE(readBack.constant->groups.IsNull());
    EXPECT_TRUE(readBack.constant->effects.IsNull());
    EXPECT_TRUE(readBack.constant->snapshots.IsNull());
    EXPECT_TRUE(readBack.constant->groupNameBuffer.IsNull());
}

namespace
{
// What a stored mixer holds: its name, then its constant.
struct StoredMixer
{
    // A hand-written twin of the mixer's stored layout. Its fields must keep the mixer's order,
    // widths and alignment, because the tests feed its bytes to a real mixer and compare them with
    // what the mixer writes.
    static const char* GetTypeString() { return "AudioMixer"; }
    OrvaneStr name;
    PPtr<AudioMixerGroup> outputGroup, masterGroup;
    std::vector<PPtr<AudioMixerSnapshot>> snapshots;
    PPtr<AudioMixerSnapshot> startSnapshot;
    // The threshold and the flag start with the same defaults as a new mixer.
    float suspendThreshold = -80.0f;
    bool enableSuspend = true;
    StoredConstant constant;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        // The name is characters of any number, so the stream is padded to 4 bytes before the
        // references: "Mix" takes 3 bytes and one of padding.
        transfer.Align();
        transfer.Transfer(outputGroup, "m_OutputGroup");
        transfer.Transfer(masterGroup, "m_MasterGroup");
        transfer.Transfer(snapshots, "m_Snapshots");
        transfer.Transfer(startSnapshot, "m_StartSnapshot");
        transfer.Transfer(suspendThreshold, "m_SuspendThreshold");
        transfer.Transfer(enableSuspend, "m_EnableSuspend");
        transfer.Align();
        // Called directly and not through the transfer, so the constant becomes a field of the
        // mixer itself, with no StoredConstant level between them.
        constant.Transfer(transfer);
        transfer.Align();
    }
};
} // namespace

// Reads a good stream, writes it again, then reads a damaged one into the same mixer.
TEST_F(AudioMixerAssetTest, TheMixerKeepsAValidConstantAndRefusesOneWhosePairedArraysDisagree)
{
    MixerHeapAllocator allocator;
    StoredMixer stored;
    stored.name = "Mix";
    stored.constant = {BuildMixerConstant(FullDesign(), allocator), &allocator};
    const dynamic_array<uint8_t> good = WriteToBytes(stored);

    AudioMixer& mixer = Make<AudioMixer>();
    {
        MemoryCacheReader cacher(good);
        StreamedBinaryRead<false> reader;
        reader.GetCachedReader().InitRead(cacher, 0, good.size());
        mixer.VirtualRedirectTransfer(reader);
        reader.GetCachedReader().End();
    }
    EXPECT_STREQ(mixer.GetName(), "Mix");
    ASSERT_NE(mixer.GetConstant(), nullptr);
    ExpectSameConstant(*stored.constant.constant, *mixer.GetConstant());
    // Written again by the mixer, the stream is the same.
    dynamic_array<uint8_t> again;
    {
        MemoryCacheWriter cacher(again);
        StreamedBinaryWrite<false> writer;
        // The cached writer must be bound to its memory before the transfer, and the bytes are
        // complete only after CompleteWriting.
        CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
        cache.InitWrite(cacher);
        mixer.VirtualRedirectTransfer(writer);
        cache.CompleteWriting();
    }
    // The sizes are compared first, because std::equal walks the second range as far as the first
    // one reaches.
    EXPECT_TRUE(again.size() == good.size() && std::equal(again.begin(), again.end(), good.begin()));

    // One GUID fewer than groups: the stored counts of the pair differ. The stream keeps the
    // good groups array and the short stream from its GUIDs on.
    --stored.constant.constant->groupCount;
    const dynamic_array<uint8_t> shorter = WriteToBytes(stored);
    // "Mix" and its padding, two null references, no snapshots, a null one, the threshold and
    // the flag with its padding.
    const size_t nameBytes = 4 + 4 + 12 + 12 + 4 + 12 + 4 + 4;
    // A stored group takes 16 bytes: three 4-byte numbers and three bools padded to 4. Three
    // groups and their count make 52 bytes, two groups 36.
    const size_t goodGroups = 4 + 3 * 16;
    const size_t shortGroups = 4 + 2 * 16;
    dynamic_array<uint8_t> mixed;
    // The first 56 + 52 = 108 bytes come from the good stream, and the rest from offset 56 + 36 =
    // 92 of the shorter one. The reader thus meets three groups followed by two GUIDs.
    mixed.assign(good.begin(), good.begin() + nameBytes + goodGroups);
    mixed.insert(mixed.end(), shorter.begin() + nameBytes + shortGroups, shorter.end());
    CapturedLog log;
    MemoryCacheReader cacher(mixed);
    StreamedBinaryRead<false> reader;
    reader.GetCachedReader().InitRead(cacher, 0, mixed.size());
    mixer.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
    // The mixer still held the constant of the first read. A refused one must not leave that in
    // place, so the pointer is null afterwards.
    EXPECT_EQ(mixer.GetConstant(), nullptr);
    EXPECT_TRUE(log.Contains("AudioMixer: invalid mixer constant (group GUIDs missing")) << log.Text();
}

// A mixer without a constant must still write a complete stream, or whatever reads the fields
// would run past its end.
TEST_F(AudioMixerAssetTest, AMixerWithoutAConstantWritesAnEmptyOneAndSaysSo)
{
    AudioMixer& mixer = Make<AudioMixer>();
    mixer.SetName("Bare");
    mixer.SetSuspendThreshold(-60.0f);
    mixer.SetEnableSuspend(false);
    CapturedLog log;
    dynamic_array<uint8_t> written;
    {
        MemoryCacheWriter cacher(written);
        StreamedBinaryWrite<false> writer;
        CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
        cache.InitWrite(cacher);
        mixer.VirtualRedirectTransfer(writer);
        cache.CompleteWriting();
    }
    EXPECT_TRUE(log.Contains("Unable to generate valid runtime data for serialization of AudioMixer: Bare."))
        << log.Text();
    MixerHeapAllocator allocator;
    // Value-initialized, so its counts are zero and its arrays null. It is only written from, so
    // it needs no blocks from the allocator.
    AudioMixerConstant empty{};
    StoredMixer expected;
    expected.name = "Bare";
    expected.suspendThreshold = -60.0f;
    expected.enableSuspend = false;
    expected.constant = {&empty, &allocator};
    const dynamic_array<uint8_t> bytes = WriteToBytes(expected);
    // The expected bytes come from the twin struct, which shows that the missing constant is
    // stored as the empty one and not left out.
    EXPECT_TRUE(written.size() == bytes.size() && std::equal(written.begin(), written.end(), bytes.begin()));

    // Read back: the fields as written, and a constant with no groups is refused.
    AudioMixer& again = Make<AudioMixer>();
    MemoryCacheReader cacher(written);
    StreamedBinaryRead<false> reader;
    reader.GetCachedReader().InitRead(cacher, 0, written.size());
    again.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
    // The threshold and the flag come before the constant in the stream, and they keep their
    // values although the constant is refused.
    EXPECT_EQ(again.GetSuspendThreshold(), -60.0f);
    EXPECT_FALSE(again.GetEnableSuspend());
    EXPECT_EQ(again.GetConstant(), nullptr);
}

// Covers the defaults of a new mixer, the repairs made by CheckConsistency and the values that
// Reset restores.
TEST_F(AudioMixerAssetTest, ResetAndConsistencyRestoreTheThresholdAndTheStartSnapshot)
{
    AudioMixer& mixer = Make<AudioMixer>();
    AudioMixerSnapshot& first = Make<AudioMixerSnapshot>();
    AudioMixerSnapshot& second = Make<AudioMixerSnapshot>();
    EXPECT_EQ(mixer.GetSuspendThreshold(), -80.0f);
    EXPECT_TRUE(mixer.GetEnableSuspend());
    // NaN compares false with every bound, so a simple range check could let it through; it must
    // end up as the default of -80.
    mixer.SetSuspendThreshold(std::numeric_limits<float>::quiet_NaN());
    // The list gets two snapshots while no start snapshot is set, and the consistency check then
    // picks the first.
    mixer.GetSnapshots().push_back(PPtr<AudioMixerSnapshot>(&first));
    mixer.GetSnapshots().push_back(PPtr<AudioMixerSnapshot>(&second));
    {
        CapturedLog log;
        mixer.CheckConsistency();
    }
    EXPECT_EQ(mixer.GetSuspendThreshold(), -80.0f);
    EXPECT_EQ(mixer.GetStartSnapshot(), PPtr<AudioMixerSnapshot>(&first));
    // A start snapshot that is already in the list is a valid choice, so the check must not move
    // it back to the first.
    mixer.SetStartSnapshot(&second);
    mixer.CheckConsistency();
    EXPECT_EQ(mixer.GetStartSnapshot(), PPtr<AudioMixerSnapshot>(&second));
    // Both values differ from the defaults before Reset, so the expectations below cannot pass by
    // accident.
    mixer.SetSuspendThreshold(-20.0f);
    mixer.SetEnableSuspend(false);
    mixer.Reset();
    EXPECT_EQ(mixer.GetSuspendThreshold(), -80.0f);
    EXPECT_TRUE(mixer.GetEnableSuspend());
}
