// An object's bytes through a vector and back, the errors of short data, and the copy of
// one object's state onto another with its class check.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Two fields go through Transfer, while awakeMode stays out of the stream and only notes whether,
// and with which mode, AwakeFromLoad was called.
class TransferUtilityThingA : public Object
{
    ORVANE_DECLARE_OBJECT(TransferUtilityThingA, Object, 311, "TransferUtilityThingA")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    TransferUtilityThingA() : Object(kMemBaseObject, kCreateObjectDefault) { CalculateCachedClassID(this); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(number, "number");
        transfer.Transfer(name, "m_Name");
    }
    void AwakeFromLoad(AwakeFromLoadMode mode) override { awakeMode = mode; }

    int32_t number = 0;
    std::string name;
    // Stays at -1 until AwakeFromLoad runs, so a test can see that the call never came.
    int awakeMode = -1;
};

// The same layout under another class.
class TransferUtilityThingB : public TransferUtilityThingA
{
    // Transfer is inherited, so only the class tells the two apart. The constructor computes the
    // cached class ID again because the base constructor has already done so for the base class.
    ORVANE_DECLARE_OBJECT(TransferUtilityThingB, TransferUtilityThingA, 312, "TransferUtilityThingB")
    TransferUtilityThingB() { CalculateCachedClassID(this); }
};
} // namespace

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(TransferUtilityThingA)

TEST(TransferUtility, ObjectBytesRoundTripThroughAVector)
{
    TransferUtilityThingA source;
    source.number = 5;
    source.name = std::string(300, 'x'); // crosses the 256-byte blocks
    dynamic_array<uint8_t> data;
    data.push_back(9); // cleared first
    CapturedLog log;
    WriteObjectToVector(source, data);
    // The number, the string's length and its characters: 308 bytes. The byte pushed beforehand
    // must not be counted.
    EXPECT_EQ(data.size(), 4u + 4u + 300u);
    TransferUtilityThingA read;
    ReadObjectFromVector(read, data);
    EXPECT_EQ(read.number, 5);
    EXPECT_EQ(read.name, source.name);
    EXPECT_EQ(log.Text(), "");

    // Leaves the number, the length and 92 characters, while the stored length still promises 300.
    // The log was empty until here, so the error must come from the read below.
    data.resize_uninitialized(100);
    TransferUtilityThingA shorter;
    ReadObjectFromVector(shorter, data);
    EXPECT_TRUE(log.Contains("Error while reading serialized data.")) << log.Text();
}

TEST(TransferUtility, CopySerializedCopiesOnlyBetweenTheSameClass)
{
    TransferUtilityThingA source;
    source.number = 8;
    source.name = "copied";
    {
        TransferUtilityThingA destination;
        CapturedLog log;
        CopySerialized(source, destination);
        EXPECT_EQ(destination.number, 8);
        EXPECT_EQ(destination.name, "copied");
        // Copying ends with AwakeFromLoad on the destination. The refused copy further down leaves
        // this field at -1.
        EXPECT_EQ(destination.awakeMode, 4);
        EXPECT_EQ(log.Text(), "");
    }
    {
        TransferUtilityThingB other;
        other.number = 1;
        CapturedLog log;
        CopySerialized(source, other);
        EXPECT_TRUE(log.Contains("Source and Destination Types do not match"));
        // The class check has to come before any field is written, so a refused copy leaves the
        // destination as it was.
        EXPECT_EQ(other.number, 1);
        EXPECT_EQ(other.awakeMode, -1);
    }
}

TEST(TransferUtility, GeneratedTreeStartsFromANewTree)
{
    TransferUtilityThingA thing;
    TypeTree tree;
    GenerateTypeTree(thing, tree);
    const size_t nodes = tree.GetNodeCount();
    // Generating into a tree that is already filled must replace its content. If nodes were
    // appended instead, the count would grow.
    GenerateTypeTree(thing, tree);
    EXPECT_EQ(tree.GetNodeCount(), nodes);
    EXPECT_STREQ(tree.Root().Children().Name(), "number");
}
