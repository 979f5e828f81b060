// Reading against a stored type tree: fields found by name, converted, renamed, skipped.
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace SafeBinaryReadTests
{
using namespace serialize_test;
using serialize_test::Bytes;

namespace
{
// Gives each test fresh rename tables and the standard converters, both of which are global state.
// TearDown releases them in the opposite order of SetUp, so a rename registered inside one test is
// gone before the next.
class SafeBinaryReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Renames that classes registered in earlier tests must not leak into these.
        CleanupGlobalNameConversion();
        InitializeGlobalNameConversion();
        InitializeStdConverters();
    }
    void TearDown() override
    {
        CleanupStdConverters();
        CleanupGlobalNameConversion();
    }
};

// Writes the stored object and returns its data and tree.
template<class Stored>
void Store(Stored& stored, dynamic_array<uint8_t>& bytes, TypeTree& tree)
{
    // Both outputs are replaced, not appended to: the bytes by assignment and the tree by the
    // Reset inside GenerateTree. One test can therefore store several objects through the same two
    // variables.
    bytes = WriteToBytes(stored);
    GenerateTree(stored, tree);
}

// Fields a, b, c (stored) and b, c, d (requested), all under the type name "Thing".
struct StoredABC
{
    static const char* GetTypeString() { return "Thing"; }
    int a = 1;
    OrvaneStr b = "bee";
    float c = 3.5f;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(a);
        TRANSFER(b);
        TRANSFER(c);
    }
};

// Shares its type name with StoredABC but lacks a and adds d, so it exercises a stored field
// nobody asks for and a requested field nobody stored. The 77 in d is a marker that must survive
// the read.
struct RequestedBCD
{
    static const char* GetTypeString() { return "Thing"; }
    OrvaneStr b;
    float c = 0;
    int d = 77;
    bool reverse = false;
    std::vector<int> found;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The reversed order asks for c before b, against the order in the stream, which works
        // only if each field is looked up by name rather than taken from the current position.
        if (reverse)
        {
            TRANSFER(c);
            TRANSFER(b);
        }
        else
        {
            TRANSFER(b);
            TRANSFER(c);
        }
        TRANSFER(d);
        // Asked right after d, so it records whether d was found. One entry is added per Transfer
        // call, which means the length of the list also shows how often the object was
        // transferred.
        found.push_back(transfer.DidReadLastProperty());
    }
};

// Wraps any value as a field called "value" under one fixed type name. The root then matches
// whatever T is, and only the type of the child differs between the stored and the requested side.
template<class T>
struct Holder
{
    static const char* GetTypeString() { return "Holder"; }
    T value{};
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
    }
};

// Stores one type and reads it back as another, starting from `initial`. When the read leaves the
// field alone, `initial` comes back unchanged, so callers pass a value that differs from the
// expected one to prove that a conversion took place.
template<class Stored, class Requested>
Requested Convert(Stored stored, Requested initial, TransferInstructionFlags flags = 0)
{
    Holder<Stored> source;
    source.value = stored;
    dynamic_array<uint8_t> bytes;
    TypeTree tree;
    Store(source, bytes, tree);
    // The writer works in native order, so the stream is turned afterwards along its own tree. The
    // same flag then goes to the reader, which has to undo it.
    if (flags & kSwapEndianess)
        SwapStreamByTree(tree.Root(), bytes, 0);
    Holder<Requested> target;
    target.value = initial;
    SafeReadFromBytes(tree, bytes, target, flags);
    return target.value;
}
// Old and New have the same type name and no field name in common, so nothing of Old reaches New
// unless a rename entry for "RenderSettings" links the two names.
struct Old
{
    static const char* GetTypeString() { return "RenderSettings"; }
    int m_Ambient = 12;
    int m_Other = 3;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Ambient);
        TRANSFER(m_Other);
    }
};

struct New
{
    static const char* GetTypeString() { return "RenderSettings"; }
    int m_AmbientLight = 0;
    int m_Fresh = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_AmbientLight);
        TRANSFER(m_Fresh);
    }
};

// The extra weight sits second, which puts value and both slopes 4 bytes later than they would be
// without it. Its default of 9 makes a read by position visible: value would come out as 9.
struct WideKey
{
    static const char* GetTypeString() { return "Keyframe"; }
    float time = 0, value = 0, inSlope = 0, outSlope = 0, weight = 9;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(time);
        TRANSFER(weight);
        TRANSFER(value);
        TRANSFER(inSlope);
        TRANSFER(outSlope);
    }
};

// Keeps the answers to the version questions for the test to look at. SetVersion comes first
// because the questions are answered relative to the version declared there.
struct Versioned
{
    static const char* GetTypeString() { return "Versioned"; }
    int declared = 1;
    bool current = false, old2 = false, atMost3 = false;
    int m_A = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(declared);
        current = transfer.IsCurrentVersion();
        old2 = transfer.IsOldVersion(2);
        atMost3 = transfer.IsVersionSmallerOrEqual(3);
        TRANSFER(m_A);
    }
};
} // namespace

TEST_F(SafeBinaryReadTest, FieldsAreFoundByNameAndMissingOnesKeepTheirValue)
{
    StoredABC stored;
    dynamic_array<uint8_t> bytes;
    TypeTree tree;
    Store(stored, bytes, tree);
    for (bool reverse : {false, true})
    {
        RequestedBCD requested;
        requested.reverse = reverse;
        CapturedLog log;
        SafeReadFromBytes(tree, bytes, requested);
        EXPECT_EQ(requested.b, "bee");
        EXPECT_EQ(requested.c, 3.5f);
        EXPECT_EQ(requested.d, 77);
        // A single 0 means that d was not found and that Transfer ran exactly once for the object.
        EXPECT_EQ(requested.found, std::vector<int>{0});
        EXPECT_EQ(log.Text(), "");
    }
}

TEST_F(SafeBinaryReadTest, StandardConversions)
{
    // Integer conversions behave like C++ casts: -1 widens with its sign to all ones in 64 bits,
    // 200 becomes 200 - 256 = -56 in a signed byte, and 256 keeps only its low byte, 0. A bool is
    // true for every nonzero source value tried here, such as -1 and 2.
    EXPECT_EQ(Convert<int>(-1, uint16_t(0)), 65535);
    EXPECT_EQ(Convert<int>(-1, false), true);
    EXPECT_EQ(Convert<int>(-1, uint64_t(0)), 18446744073709551615ull);
    EXPECT_EQ(Convert<uint8_t>(200, int8_t(0)), -56);
    EXPECT_EQ(Convert<int8_t>(-1, uint64_t(0)), 18446744073709551615ull);
    EXPECT_EQ(Convert<int>(256, uint8_t(9)), 0);
    EXPECT_EQ(Convert<uint16_t>(2, false), true);
    EXPECT_EQ(Convert<int>(3, 0.0f), 3.0f);
    EXPECT_EQ(Convert<float>(0.5f, 0.0), 0.5);
    EXPECT_EQ(Convert<double>(0.1, 0.0f), 0.1f);
    // Only the low 32 bits survive: 0x1234567890 loses its leading 0x12.
    EXPECT_EQ(Convert<uint64_t>(0x1234567890ull, 0), 0x34567890);
    EXPECT_EQ(Convert<bool>(true, 0), 1);
    EXPECT_EQ(Convert<unsigned>(7u, int64_t(0)), 7);
    EXPECT_EQ(Convert<int>(5, 0), 5);
    // Swapping and widening together: -300 is 0xFED4 in 16 bits, and the two bytes must be put
    // back in order before the sign is extended to 32 bits.
    EXPECT_EQ(Convert<int16_t>(-300, 0, kSwapEndianess), -300);
    EXPECT_EQ(Convert<int>(42, 0, kSwapEndianess), 42);
    // No converter: the value is left as it was.
    EXPECT_EQ(Convert<int64_t>(5, 9), 9);
    EXPECT_EQ(Convert<float>(1.0f, 9), 9);
    EXPECT_EQ(Convert<int>(5, OrvaneStr("keep")), "keep");
}

TEST_F(SafeBinaryReadTest, SwappedDataIsReadWithTheSwapFlag)
{
    // 42 with its highest byte first, written out by hand so that the expectation does not depend
    // on the swap helper. The tree below is an ordinary native one; only the data is swapped.
    const dynamic_array<uint8_t> bytes = Bytes({0, 0, 0, 0x2A});
    Holder<int> stored;
    TypeTree tree;
    GenerateTree(stored, tree);
    Holder<int> target;
    SafeReadFromBytes(tree, bytes, target, kSwapEndianess);
    EXPECT_EQ(target.value, 42);
}

TEST_F(SafeBinaryReadTest, RenamedFieldsAreMatchedThroughTheRenameTables)
{
    Old old;
    dynamic_array<uint8_t> bytes;
    TypeTree tree;
    Store(old, bytes, tree);

    New plain;
    SafeReadFromBytes(tree, bytes, plain);
    // With no rename registered yet, m_Ambient is not taken for m_AmbientLight and the default
    // stays. This is the baseline for the two reads that follow.
    EXPECT_EQ(plain.m_AmbientLight, 0);

    RegisterAllowNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight");
    New renamed;
    SafeReadFromBytes(tree, bytes, renamed);
    EXPECT_EQ(renamed.m_AmbientLight, 12);

    // A table of the read's own (the script serializer's) works the same way.
    AllowNameConversions own(true);
    RegisterAllowNameConversion(own, "RenderSettings", "m_Other", "m_Fresh");
    New both;
    // The reader is set up by hand because SafeReadFromBytes offers no place to hand over a table.
    // The table is set after Init and before Transfer, where the names are looked up.
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, int64_t(bytes.size()), 0);
    reader.SetAllowNameConversions(&own);
    cache.InitRead(cacher, 0, bytes.size());
    reader.Transfer(both, "Base");
    cache.End();
    // The reader's own table knows only m_Other, so this 12 still comes through the global entry:
    // the two tables are used together, and one does not replace the other.
    EXPECT_EQ(both.m_AmbientLight, 12);
    EXPECT_EQ(both.m_Fresh, 3);
}

TEST_F(SafeBinaryReadTest, RenameTableLookups)
{
    RegisterAllowNameConversion("Camera", "is ortho graphic", "orthographic");
    RegisterAllowNameConversion("Camera", "is ortho graphic", "orthographic");
    const AllowNameConversions::OldNames* names =
        GetAllowNameConversions(GetGlobalAllowNameConversions(), "Camera", "orthographic");
    // Asserted, since the lines below dereference the result. The list has one entry although the
    // rename was registered twice, so repeated registration is harmless to its size.
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->size(), 1u);
    EXPECT_STREQ(*names->begin(), "is ortho graphic");
    EXPECT_EQ(GetAllowNameConversions(GetGlobalAllowNameConversions(), "Camera", "fieldOfView"), nullptr);
    // A null table is a valid argument and answers like a table without entries.
    EXPECT_EQ(GetAllowNameConversions(nullptr, "Camera", "orthographic"), nullptr);

    std::string temporary = "m_Old";
    AllowNameConversions copying(true);
    copying.Register("Thing", temporary.c_str(), "m_New");
    // The new text is as long as the old and fits the same buffer, so a table that had kept the
    // pointer would now show "xxxxx" instead of "m_Old".
    temporary = "xxxxx";
    EXPECT_STREQ(*GetAllowNameConversions(&copying, "Thing", "m_New")->begin(), "m_Old");

    RegisterAllowNameConversionInDerivedTypes("Joint2D", "m_CollideConnected", "m_EnableCollision");
    // Registering for derived types also covers the named base type itself.
    EXPECT_NE(GetAllowNameConversions(GetGlobalAllowNameConversions(), "Joint2D", "m_EnableCollision"), nullptr);
}

TEST_F(SafeBinaryReadTest, ArraysOfFixedAndVariableElements)
{
    // Keyframes stored with an extra field keep the fixed-position loop; each key's fields
    // are found by name inside its element.
    Holder<dynamic_array<WideKey>> stored;
    // Time, value and outSlope get different values per key, so a mix-up of fields or of elements
    // shows. Key 2, for example, holds 2, 20 and -2, while weight stays at 9 in all three.
    stored.value.resize_initialized(3);
    for (int i = 0; i < 3; ++i)
    {
        stored.value[i].time = float(i);
        stored.value[i].value = float(10 * i);
        stored.value[i].outSlope = float(-i);
    }
    dynamic_array<uint8_t> bytes;
    TypeTree tree;
    Store(stored, bytes, tree);
    Holder<dynamic_array<KeyframeTpl<float>>> keys;
    SafeReadFromBytes(tree, bytes, keys);
    ASSERT_EQ(keys.value.size(), 3u);
    EXPECT_EQ(keys.value[2].time, 2.0f);
    EXPECT_EQ(keys.value[2].value, 20.0f);
    EXPECT_EQ(keys.value[2].outSlope, -2.0f);

    // Variable-size elements are located by walking, in order.
    Holder<std::vector<OrvaneStr>> strings;
    // Lengths 1, 5, 0 and 4 mean that no element's position can be computed from its index, and
    // the empty string checks that an element without characters still advances past its count.
    strings.value = {"a", "bcdef", "", "ghij"};
    Store(strings, bytes, tree);
    Holder<std::vector<OrvaneStr>> back;
    SafeReadFromBytes(tree, bytes, back);
    EXPECT_EQ(back.value, strings.value);

    // Elements of another basic type are converted one by one.
    Holder<dynamic_array<int>> ints;
    ints.value = {1, -2, 3};
    Store(ints, bytes, tree);
    Holder<dynamic_array<float>> floats;
    SafeReadFromBytes(tree, bytes, floats);
    ASSERT_EQ(floats.value.size(), 3u);
    EXPECT_EQ(floats.value[1], -2.0f);
}

TEST_F(SafeBinaryReadTest, CorruptArraysAndRootNames)
{
    // An array node without its "size" child leaves the caller's count.
    Holder<dynamic_array<int>> ints;
    ints.value = {4, 5};
    dynamic_array<uint8_t> bytes;
    TypeTree tree;
    Store(ints, bytes, tree);
    // Builds Holder "Base", vector "value" and Array by hand and stops there, so the array node
    // has neither a "size" nor an element child.
    TypeTree noSize;
    noSize.AssignTypeString(noSize.Root(), "Holder");
    noSize.AssignNameString(noSize.Root(), "Base");
    TypeTreeIterator vec = noSize.AddChild(noSize.Root());
    noSize.AssignTypeString(vec, "vector");
    noSize.AssignNameString(vec, "value");
    TypeTreeIterator array = noSize.AddChild(vec);
    noSize.AssignTypeString(array, "Array");
    noSize.AssignNameString(array, "Array");
    noSize.GetNode(array.GetIndex()).m_IsArray = 1;
    Holder<dynamic_array<int>> kept;
    kept.value = {7, 8, 9};
    SafeReadFromBytes(noSize, bytes, kept);
    // The three elements come from the caller. The two stored ones are not picked up, as the tree
    // gives no count to read.
    EXPECT_EQ(kept.value.size(), 3u);

    // A stored count larger than the object is refused before anything is sized by it.
    dynamic_array<uint8_t> hostile = bytes;
    // The array is the first thing in the stream, so its first four bytes are the count. In
    // little-endian order they now read 0x3FFFFFFF, about 1.07 billion elements of 4 bytes, in an
    // object of 12 bytes.
    hostile[0] = 0xFF;
    hostile[1] = 0xFF;
    hostile[2] = 0xFF;
    hostile[3] = 0x3F;
    CapturedLog log;
    Holder<dynamic_array<int>> refused;
    refused.value = {1};
    SafeReadFromBytes(tree, hostile, refused);
    // Unlike the array with no "size" child, a refused count empties the array: the single element
    // it held before the read is gone.
    EXPECT_TRUE(refused.value.empty());
    EXPECT_TRUE(log.Contains("[Position out of bounds!]"));

    log.Clear();
    Holder<int> misnamed;
    TypeTree intTree;
    GenerateTree(misnamed, intTree);
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    reader.Init(intTree.Root(), 0, int64_t(bytes.size()), 0).InitRead(cacher, 0, bytes.size());
    // The tree's root is called "Base", so this name does not match and the read is turned down at
    // the root with a logged message.
    reader.Transfer(misnamed, "NotBase");
    reader.GetCachedReader().End();
    EXPECT_TRUE(log.Contains("name != m_OldBaseType.Name ()"));
    // Both depths must be back at zero after the failed read as well, or the reader would carry
    // leftover state out of it.
    EXPECT_EQ(reader.GetStackDepth(), 0u);
    EXPECT_EQ(reader.GetArrayDepth(), 0u);
}

TEST_F(SafeBinaryReadTest, VersionsAnswerFromTheStoredTree)
{
    Versioned stored;
    stored.declared = 2;
    dynamic_array<uint8_t> bytes;
    TypeTree tree;
    Store(stored, bytes, tree);
    Versioned now;
    now.declared = 4;
    SafeReadFromBytes(tree, bytes, now);
    // The stored tree says version 2 while the reading class declares 4: not current, equal to 2,
    // and not above 3.
    EXPECT_FALSE(now.current);
    EXPECT_TRUE(now.old2);
    EXPECT_TRUE(now.atMost3);
    Versioned streamed;
    streamed.declared = 4;
    ReadFromBytes<false>(bytes, streamed);
    // The streamed reader has no tree to consult, so it reports the declared version as current
    // even though these bytes were written by version 2.
    EXPECT_TRUE(streamed.current);
    EXPECT_FALSE(streamed.old2);
}

namespace safe_read_work_test
{
// The iterator returned can serve as the parent of further nodes. In these tests the byte size is
// -1 for every node that is not a basic value, and the array flag is set on the Array node alone.
TypeTreeIterator AddNode(TypeTree& tree, const TypeTreeIterator& parent, const char* type, const char* name,
                         int32_t byteSize, bool isArray = false)
{
    const TypeTreeIterator node = tree.AddChild(parent);
    tree.AssignTypeString(node, type);
    tree.AssignNameString(node, name);
    tree.GetNode(node.GetIndex()).m_ByteSize = byteSize;
    tree.GetNode(node.GetIndex()).m_IsArray = isArray ? 1 : 0;
    return node;
}

// "Base" holding one array whose element has a one-byte field and `empties` structures that
// take no bytes: every element walked visits the whole element subtree for one byte of data.
void BuildWideElementArray(TypeTree& tree, int empties)
{
    tree.AssignTypeString(tree.Root(), "Holder");
    tree.AssignNameString(tree.Root(), "Base");
    tree.GetNode(0).m_ByteSize = -1;
    // The nodes are numbered in the order they are added: vector 1, Array 2, size 3, element 4,
    // its byte 5, and the empty structures from 6 on. The test that changes a node's level relies
    // on 6 being the first of these.
    const TypeTreeIterator vec = AddNode(tree, tree.Root(), "vector", "items", -1);
    const TypeTreeIterator array = AddNode(tree, vec, "Array", "Array", -1, true);
    AddNode(tree, array, "int", "size", 4);
    const TypeTreeIterator element = AddNode(tree, array, "Element", "data", -1);
    AddNode(tree, element, "UInt8", "byte", 1);
    for (int i = 0; i < empties; ++i)
        AddNode(tree, element, "Empty", "empty", -1);
    // Stored behind the array, so its position is known only after every element has been walked.
    // The two work budget tests ask for this field for that reason.
    AddNode(tree, tree.Root(), "int", "value", 4);
}

// A reader of the tree steps from each node to the next at its level as the tree's own walk does.
void ExpectSiblingStepsMatchTheTreeWalk(const TypeTree& tree, const char* when)
{
    // The bytes are mere filler: nothing is transferred, and the reader is initialised only so
    // that NextSibling can be asked about the tree.
    dynamic_array<uint8_t> bytes(64, 0);
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    reader.Init(tree.Root(), 0, int64_t(bytes.size()), 0).InitRead(cacher, 0, bytes.size());
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeIterator node(&tree, i);
        // Nodes that are the last at their level are compared too, so both walks must also agree
        // on where a level ends.
        EXPECT_EQ(reader.NextSibling(node), node.Next()) << when << ", node " << i;
    }
    reader.GetCachedReader().End();
}
} // namespace safe_read_work_test

// Stepping from one node to the next at its level gives what the tree's own walk gives, for
// every node of a tree with deep and wide parts.
TEST_F(SafeBinaryReadTest, SiblingStepsMatchTheTreeWalk)
{
    TypeTree tree;
    safe_read_work_test::BuildWideElementArray(tree, 40);
    TypeTreeIterator deep = tree.Root();
    // Each new node becomes the parent of the next, giving a chain 30 levels deep. A step from its
    // first node has to skip the 29 nested ones to land on "last".
    for (int i = 0; i < 30; ++i)
        deep = safe_read_work_test::AddNode(tree, deep, "Deep", "d", -1);
    safe_read_work_test::AddNode(tree, tree.Root(), "int", "last", 4);
    safe_read_work_test::ExpectSiblingStepsMatchTheTreeWalk(tree, "deep and wide");
}

// Readers share the tree's subtree ends, made once per tree: every way of changing the tree
// makes them again, so the steps a reader takes after the change still match the tree's walk.
TEST_F(SafeBinaryReadTest, SiblingStepsFollowEveryChangeOfTheTree)
{
    const auto expectStepsMatch = &safe_read_work_test::ExpectSiblingStepsMatchTheTreeWalk;
    // Base { a, b { x, y }, c }
    const auto buildOtherShape = [](TypeTree& tree)
    {
        tree.AssignNameString(tree.Root(), "Base");
        safe_read_work_test::AddNode(tree, tree.Root(), "int", "a", 4);
        const TypeTreeIterator b = safe_read_work_test::AddNode(tree, tree.Root(), "Pair", "b", -1);
        safe_read_work_test::AddNode(tree, b, "int", "x", 4);
        safe_read_work_test::AddNode(tree, b, "int", "y", 4);
        safe_read_work_test::AddNode(tree, tree.Root(), "int", "c", 4);
    };
    struct Change
    {
        const char* name;
        std::function<void(TypeTree&)> apply;
    };
    const Change changes[] = {
        {"reset and built in another shape",
         [&](TypeTree& tree)
         {
             tree.Reset();
             buildOtherShape(tree);
         }},
        // The first empty structure of the element becomes the element's sibling.
        {"a node's level changed", [](TypeTree& tree) { tree.GetNode(6).m_Level = 3; }},
        {"assigned from another tree",
         [&](TypeTree& tree)
         {
             // The source tree is stepped through before the assignment, so its own subtree ends
             // already exist when it is copied over a tree that has ends of a different shape.
             TypeTree other;
             buildOtherShape(other);
             expectStepsMatch(other, "the other tree");
             tree = other;
         }},
    };
    for (const Change& change : changes)
    {
        TypeTree tree;
        safe_read_work_test::BuildWideElementArray(tree, 3);
        // This has to run before the change: it makes the subtree ends, and without them there
        // would be nothing outdated for the change to replace.
        expectStepsMatch(tree, "before");
        const uint32_t* ends = tree.GetSubtreeEnds();
        EXPECT_EQ(tree.GetSubtreeEnds(), ends) << "made once";
        change.apply(tree);
        expectStepsMatch(tree, change.name);
        // A copy of the changed tree must give the right steps as well, whether or not the ends
        // were already made in its source.
        const TypeTree copy(tree);
        expectStepsMatch(copy, change.name);
    }
}

// Finding the field after a long array walks every element; with a 2,000-node element walked
// for each byte of the array, that work is bounded by the object's budget, the read fails as
// corrupt and the requested field keeps its value.
TEST_F(SafeBinaryReadTest, AHostileTreeSpendsTheWorkBudgetAndIsRefused)
{
    TypeTree tree;
    safe_read_work_test::BuildWideElementArray(tree, 1995);
    ASSERT_GE(tree.GetNodeCount(), 2000u);
    // Each element has 1,997 nodes (itself, its byte and 1,995 empty structures), so walking all
    // 30,000 would take almost 60 million node visits for an object of 30,008 bytes.
    const int32_t count = 30000;
    dynamic_array<uint8_t> bytes(size_t(4 + count + 4), 1);
    std::memcpy(bytes.data(), &count, 4);
    CapturedLog log;
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    reader.Init(tree.Root(), 0, int64_t(bytes.size()), 0).InitRead(cacher, 0, bytes.size());
    Holder<int> requested;
    requested.value = 41;
    reader.TransferWithTypeString(requested, "Base", "Holder");
    reader.GetCachedReader().End();
    EXPECT_TRUE(reader.IsWorkBudgetSpent());
    // The work may pass the budget by a few units, as it is allowed to end up to 8 above it, but
    // not by a whole element of nearly 2,000 nodes.
    EXPECT_LE(reader.GetWorkDone(), reader.GetWorkBudget() + 8);
    // Either sign will do: the reader still being out of bounds, or the message having been logged
    // already.
    EXPECT_TRUE(reader.GetCachedReader().IsOutOfBounds() || log.Contains("[Position out of bounds!]"));
    EXPECT_TRUE(log.Contains("takes more work to read"));
    EXPECT_EQ(requested.value, 41);
}

// The same shape with a short array is a sound object: read in full within its budget.
TEST_F(SafeBinaryReadTest, ASoundWideTreeIsReadWithinItsBudget)
{
    TypeTree tree;
    safe_read_work_test::BuildWideElementArray(tree, 1995);
    const int32_t count = 3;
    const int32_t value = 1234;
    dynamic_array<uint8_t> bytes(size_t(4 + count + 4), 1);
    std::memcpy(bytes.data(), &count, 4);
    // The value sits at offset 4 + 3 = 7, which is not a multiple of 4, so it is copied bytewise
    // rather than stored through an int pointer. The walk to it takes about 6,000 node visits.
    std::memcpy(bytes.data() + 4 + count, &value, 4);
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    reader.Init(tree.Root(), 0, int64_t(bytes.size()), 0).InitRead(cacher, 0, bytes.size());
    Holder<int> requested;
    reader.TransferWithTypeString(requested, "Base", "Holder");
    reader.GetCachedReader().End();
    EXPECT_FALSE(reader.IsWorkBudgetSpent());
    EXPECT_EQ(requested.value, 1234);
}
} // namespace SafeBinaryReadTests
