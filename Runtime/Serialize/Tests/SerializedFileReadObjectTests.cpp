// Reading single objects out of a stored file: the streamed read when the stored layout is
// the running one (exact size required), the checked read when it differs (shorter accepted),
// both byte orders, the layout comparison kept per type, and the hide flags of the option.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "tools/serialized-file/SerializedFileWriter.h"

#include <gtest/gtest.h>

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
                EXPECT_EQ(file->GetTypes().at(310).equalState, c.tree == StoredTree::kSame ? 0 : 1);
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
