// The stored-file tool library: engine objects written with their own transfer in both byte
// orders read back through the engine's reader, and the dump shows the reader's refusal and
// the fields decoded along the stored tree.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "tools/serialized-file/SerializedFileDump.h"
#include "tools/serialized-file/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class SerializedToolThing : public Object
{
    ORVANE_DECLARE_OBJECT(SerializedToolThing, Object, 313, "SerializedToolThing")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    SerializedToolThing() : Object(kMemBaseObject, kCreateObjectDefault) { CalculateCachedClassID(this); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(number, "number");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(values, "values");
        transfer.Transfer(big, "big");
    }
    int32_t number = 0;
    std::string name;
    std::vector<int16_t> values;
    int64_t big = 0;
};

struct SerializedToolOpened
{
    explicit SerializedToolOpened(const std::vector<uint8_t>& content)
    {
        bytes.assign(content.begin(), content.end());
        file = new SerializedFile();
        CapturedLog captured;
        result = file->InitializeRead(std::make_unique<MemoryCacheReader>(bytes), ResourceImageGroup(), 0);
        if (!captured.Text().empty())
            log.push_back(captured.Text());
    }
    ~SerializedToolOpened() { file->Release(); }
    dynamic_array<uint8_t> bytes;
    SerializedFile* file = nullptr;
    int result = -1;
    std::vector<std::string> log;
};
} // namespace

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(SerializedToolThing)

TEST(SerializedFileTool, EngineObjectsRoundTripInBothByteOrdersAndOlderLayouts)
{
    for (int version : {15, 14, 9, 8})
        for (bool big : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (big ? " big" : " little"));
            SerializedToolThing source;
            source.number = -7;
            source.name = "odd";
            source.values = {1, -2, 3};
            source.big = 0x0102030405060708ll;
            SerializedFileDescription description;
            description.version = version;
            description.bigEndian = big;
            AddSerializedFileObject(description, source, 3);
            AddSerializedFileObject(description, source, 9);
            ASSERT_EQ(description.types.size(), 1u); // one type per class
            SerializedToolOpened opened(WriteSerializedFile(description));
            ASSERT_EQ(opened.result, 0);
            for (int64_t id : {3, 9})
            {
                SerializedToolThing read;
                const TypeTree* tree = nullptr;
                bool safe = true;
                CapturedLog log;
                opened.file->ReadObject(id, 0, true, &tree, &safe, read);
                EXPECT_FALSE(safe); // the stored tree is the running layout
                EXPECT_EQ(read.number, -7);
                EXPECT_EQ(read.name, "odd");
                EXPECT_EQ(read.values, source.values);
                EXPECT_EQ(read.big, source.big);
                EXPECT_EQ(log.Text(), "");
            }
            for (const auto& entry : opened.file->GetObjects())
                EXPECT_EQ((opened.file->GetReadOffset() + entry.second.byteStart) % 4, 0u);
        }
}

TEST(SerializedFileTool, DumpDecodesFieldsAndRepeatsTheReadersRefusal)
{
    SerializedToolThing source;
    source.number = 12;
    source.name = "a \"quoted\" name";
    source.values = {5};
    SerializedFileDescription description;
    description.bigEndian = true;
    AddSerializedFileObject(description, source, 4);
    {
        SerializedToolOpened opened(WriteSerializedFile(description));
        ASSERT_EQ(opened.result, 0);
        const std::string text = DumpSerializedFile(opened.file, opened.result, opened.log, false);
        EXPECT_NE(text.find("result 0\n"), std::string::npos) << text;
        EXPECT_NE(text.find("object 4 class 313"), std::string::npos) << text;
        EXPECT_NE(text.find("number: 12\n"), std::string::npos) << text;
        EXPECT_NE(text.find("big: 0\n"), std::string::npos) << text;
        const std::string json = DumpSerializedFile(opened.file, opened.result, opened.log, true);
        EXPECT_NE(json.find("\"fields\": {\"number\": 12, \"m_Name\": \"a \\\"quoted\\\" name\", \"values\": "
                            "{\"Array\": [5]}, \"big\": 0}"),
                  std::string::npos)
            << json;
    }
    // Without type trees the engine's version must match; the dump gives the reader's own text.
    description.typeTrees = false;
    description.versionString = "0.1.2f3";
    SerializedToolOpened refused(WriteSerializedFile(description));
    EXPECT_EQ(refused.result, -1);
    const std::string text = DumpSerializedFile(nullptr, refused.result, refused.log, false);
    EXPECT_NE(text.find("result -1\nlog Invalid serialized file version."), std::string::npos) << text;
    EXPECT_NE(text.find("Actual version: 0.1.2f3.\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("(Filename:"), std::string::npos) << text;
}
