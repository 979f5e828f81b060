// Reading single objects out of a stored file: the streamed read when the stored layout is
// the running one (exact size required), the checked read when it differs (shorter accepted),
// both byte orders, the layout comparison kept per type, and the hide flags of the option.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "tools/serialized-file/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
class SerializedReadTestThing : public Object
{
    ORVANE_DECLARE_OBJECT(SerializedReadTestThing, Object, 310, "SerializedReadTestThing")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    SerializedReadTestThing() : Object(kMemBaseObject, kCreateObjectDefault) { CalculateCachedClassID(this); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
    void Reset() override { ++resets; }

    int32_t first = 0;
    int32_t second = 0;
    int resets = 0;
};
} // namespace

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(SerializedReadTestThing)

namespace
{
enum class StoredTree
{
    kNone,     // no type trees: the streamed read
    kSame,     // the running layout: the streamed read
    kFirstOnly // an older layout: the checked read
};

struct ReadObjectCase
{
    const char* name;
    StoredTree tree;
    size_t extraBytes; // stored beyond what the running layout writes
    uint32_t options;
    bool safe;
    int32_t second;  // as read
    const char* log; // expected in the log, or null for none
    int hideFlags;
};
} // namespace

TEST(SerializedFileReadObject, ReadsThroughTheReaderTheStoredLayoutAsks)
{
    const ReadObjectCase cases[] = {
        {"streamed, no trees", StoredTree::kNone, 0, 0, false, 22, nullptr, 0},
        {"streamed, same tree", StoredTree::kSame, 0, 0, false, 22, nullptr, 0},
        {"streamed must read the stored size", StoredTree::kNone, 4, 0, false, 22,
         // The class is not registered here, so its name is empty.
         "Mismatched serialization in the builtin class ''. (Read 8 bytes but expected 12 bytes)", 0},
        {"checked read of an older layout", StoredTree::kFirstOnly, 0, 0, true, 0, nullptr, 0},
        {"checked read shorter than stored", StoredTree::kFirstOnly, 8, 0, true, 0, nullptr, 0},
        {"hide flags of the option", StoredTree::kNone, 0, 0x1000000, false, 22, nullptr, 0x3F},
    };
    SerializedReadTestThing source;
    source.first = 11;
    source.second = 22;
    TypeTree same;
    ObjectTransferTesting::GenerateObjectTree(source, same);
    TypeTree firstOnly = same;
    firstOnly.GetNode(2).m_NameStrOffset = firstOnly.CreateString("renamed");
    for (const ReadObjectCase& c : cases)
        for (bool big : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << (big ? " big" : " little"));
            dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(source);
            if (big)
                bytes = ObjectTransferTesting::SwappedBytes(source, bytes);
            SerializedFileDescription description;
            description.bigEndian = big;
            description.typeTrees = c.tree != StoredTree::kNone;
            description.types.push_back({});
            description.types[0].classID = 310;
            description.types[0].tree = c.tree == StoredTree::kSame ? &same : &firstOnly;
            SerializedFileWriterObject object;
            object.localID = 2;
            object.typeID = 310;
            object.classID = 310;
            object.bytes.assign(bytes.begin(), bytes.end());
            object.bytes.resize(object.bytes.size() + c.extraBytes, 0);
            description.objects.push_back(object);
            const std::vector<uint8_t> written = WriteSerializedFile(description);
            dynamic_array<uint8_t> stream;
            stream.assign(written.begin(), written.end());

            SerializedFile* file = new SerializedFile();
            ASSERT_EQ(
                file->InitializeRead(std::make_unique<MemoryCacheReader>(stream), ResourceImageGroup(), c.options), 0);
            CapturedLog log;
            for (int pass = 0; pass < 2; ++pass)
            {
                SerializedReadTestThing read;
                const TypeTree* tree = reinterpret_cast<const TypeTree*>(1);
                bool safe = true;
                file->ReadObject(2, 0, true, &tree, &safe, read);
                EXPECT_EQ(safe, c.safe);
                EXPECT_EQ(read.first, 11);
                EXPECT_EQ(read.second, c.second);
                EXPECT_EQ(read.resets, c.safe ? 1 : 0);
                EXPECT_TRUE(read.IsPersistent());
                EXPECT_EQ(read.GetHideFlags(), c.hideFlags);
                EXPECT_EQ(tree == nullptr, c.tree == StoredTree::kNone);
            }
            if (c.tree != StoredTree::kNone)
            {
                EXPECT_EQ(file->GetTypes().at(310).equalState, c.tree == StoredTree::kSame ? 0 : 1);
            }
            if (c.log)
                EXPECT_EQ(log.Count(c.log), 2u) << log.Text();
            else
                EXPECT_EQ(log.Text(), "");

            SerializedReadTestThing untouched;
            const TypeTree* tree = nullptr;
            bool safe = true;
            file->ReadObject(3, 0, true, &tree, &safe, untouched);
            EXPECT_FALSE(safe);
            EXPECT_EQ(untouched.first, 0);
            file->Release();
        }
}

namespace SerializedFileReadObjectTests
{
namespace
{
TypeTreeIterator AddStoredNode(TypeTree& tree, const TypeTreeIterator& parent, const char* type, const char* name,
                               int32_t byteSize, bool isArray = false)
{
    const TypeTreeIterator node = tree.AddChild(parent);
    tree.AssignTypeString(node, type);
    tree.AssignNameString(node, name);
    tree.GetNode(node.GetIndex()).m_ByteSize = byteSize;
    tree.GetNode(node.GetIndex()).m_IsArray = isArray ? 1 : 0;
    return node;
}

// A stored layout of the test class that holds neither of its fields but an array whose
// element is a one-byte field beside 2,000 empty structures: finding each field walks every
// element's whole subtree for one byte of data.
TypeTree HostileThingTree()
{
    TypeTree tree;
    tree.AssignTypeString(tree.Root(), "SerializedReadTestThing");
    tree.AssignNameString(tree.Root(), "Base");
    tree.GetNode(0).m_ByteSize = -1;
    const TypeTreeIterator vec = AddStoredNode(tree, tree.Root(), "vector", "items", -1);
    const TypeTreeIterator array = AddStoredNode(tree, vec, "Array", "Array", -1, true);
    AddStoredNode(tree, array, "int", "size", 4);
    const TypeTreeIterator element = AddStoredNode(tree, array, "Element", "data", -1);
    AddStoredNode(tree, element, "UInt8", "byte", 1);
    for (int i = 0; i < 2000; ++i)
        AddStoredNode(tree, element, "Empty", "empty", -1);
    return tree;
}

// The hostile array of 400 one-byte elements.
std::vector<uint8_t> HostileThingBytes()
{
    std::vector<uint8_t> bytes(4 + 400, 1);
    const int32_t count = 400;
    std::memcpy(bytes.data(), &count, 4);
    return bytes;
}

SerializedFileDescription HostileThingFile(const TypeTree& tree, int objects)
{
    SerializedFileDescription description;
    description.types.push_back({});
    description.types[0].classID = 310;
    description.types[0].tree = &tree;
    for (int i = 0; i < objects; ++i)
    {
        SerializedFileWriterObject object;
        object.localID = i + 1;
        object.typeID = 310;
        object.classID = 310;
        const std::vector<uint8_t> bytes = HostileThingBytes();
        object.bytes.assign(bytes.begin(), bytes.end());
        description.objects.push_back(object);
    }
    return description;
}

uint64_t ReadEveryObject(SerializedFile& file, int objects)
{
    for (int i = 0; i < objects; ++i)
    {
        SerializedReadTestThing read;
        const TypeTree* tree = nullptr;
        bool safe = false;
        file.ReadObject(i + 1, 0, true, &tree, &safe, read);
        EXPECT_TRUE(safe);
    }
    return file.GetCheckedReadWork();
}
} // namespace
} // namespace SerializedFileReadObjectTests

// Objects of one file draw the work beyond their own bytes from one allowance of the file:
// forty hostile objects cost little more than one, not forty times one.
TEST(SerializedFileReadObject, HostileObjectsOfOneFileShareOneWorkAllowance)
{
    using namespace SerializedFileReadObjectTests;
    const TypeTree tree = HostileThingTree();
    // The reader reads the stream in place: it outlives the file.
    dynamic_array<uint8_t> oneStream, fortyStream;
    const auto open = [&](int objects, dynamic_array<uint8_t>& stream)
    {
        const std::vector<uint8_t> written = WriteSerializedFile(HostileThingFile(tree, objects));
        stream.assign(written.begin(), written.end());
        SerializedFile* file = new SerializedFile();
        EXPECT_EQ(file->InitializeRead(std::make_unique<MemoryCacheReader>(stream), ResourceImageGroup(), 0), 0);
        return file;
    };
    CapturedLog log;
    SerializedFile* one = open(1, oneStream);
    const uint64_t alone = ReadEveryObject(*one, 1);
    one->Release();
    EXPECT_TRUE(log.Contains("takes more work to read"));
    SerializedFile* forty = open(40, fortyStream);
    const uint64_t shared = ReadEveryObject(*forty, 40);
    forty->Release();
    EXPECT_GT(alone, 500000u);
    EXPECT_LT(shared, 3 * alone);
}

// Objects whose stored bytes overlap are a forged table: the file is refused when opened, so
// ten thousand objects over the same bytes cost no read at all.
TEST(SerializedFileReadObject, ObjectsSharingBytesAreRefusedWhenTheFileIsOpened)
{
    using namespace SerializedFileReadObjectTests;
    const TypeTree tree = HostileThingTree();
    const int objects = 10000;
    SerializedFileLayout layout;
    std::vector<uint8_t> written = WriteSerializedFile(HostileThingFile(tree, objects), &layout);
    ASSERT_EQ(layout.objectStarts.size(), size_t(objects));
    // Each table entry is the 64-bit local ID, then the start relative to the data, then the
    // size: every entry is pointed at the first object's bytes.
    const uint32_t firstStart = layout.objectStarts[0] - layout.dataOffset;
    auto from = written.begin() + layout.objectCountAt;
    for (int i = 0; i < objects; ++i)
    {
        uint8_t id[8];
        const int64_t localID = i + 1;
        std::memcpy(id, &localID, 8);
        const uint32_t start = layout.objectStarts[size_t(i)] - layout.dataOffset;
        uint8_t entry[12];
        std::memcpy(entry, id, 8);
        std::memcpy(entry + 8, &start, 4);
        const auto at = std::search(from, written.end(), entry, entry + 12);
        ASSERT_NE(at, written.end()) << i;
        std::memcpy(&*(at + 8), &firstStart, 4);
        from = at + 12;
    }
    dynamic_array<uint8_t> stream;
    stream.assign(written.begin(), written.end());
    SerializedFile* file = new SerializedFile();
    CapturedLog log;
    const int result = file->InitializeRead(std::make_unique<MemoryCacheReader>(stream), ResourceImageGroup(), 0);
    EXPECT_NE(result, 0);
    if (result == 0)
    {
        // A file that opened anyway must not cost each object the shared bytes' walk.
        EXPECT_LT(ReadEveryObject(*file, 20), 3 * SafeBinaryRead::FileWorkAllowance(tree.GetNodeCount()));
    }
    file->Release();

    // Untouched, the same objects one after another open.
    const std::vector<uint8_t> sound = WriteSerializedFile(HostileThingFile(tree, objects));
    stream.assign(sound.begin(), sound.end());
    SerializedFile* soundFile = new SerializedFile();
    EXPECT_EQ(soundFile->InitializeRead(std::make_unique<MemoryCacheReader>(stream), ResourceImageGroup(), 0), 0);
    soundFile->Release();
}
