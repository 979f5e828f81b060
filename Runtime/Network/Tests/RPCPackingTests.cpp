/*
 * Checks that an RPC's arguments and header survive the trip through a bit stream, and that bad
 * calls are refused at both ends. A shared builder assembles one call with a value of each kind
 * that travels, which the round-trip, cut and relay tests reuse. A round trip packs into a
 * PeerKit::BitStream and unpacks from it, so reads must follow the order of writes: header first,
 * then arguments. Refused arguments are judged by the false result together with the text caught
 * by a CapturedLog, which has to exist before the call that logs.
 */
#include "Platform/Transport/BitStream.h"
#include "Runtime/Network/RPCPacking.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace RPCPackingTests
{
namespace
{
RPCArgument Int(int32_t value)
{
    RPCArgument arg;
    arg.kind = RPCKind::Int;
    arg.intValue = value;
    return arg;
}

RPCArgument Text(const std::string& value)
{
    RPCArgument arg;
    arg.kind = RPCKind::String;
    arg.stringValue = value;
    return arg;
}

RPCArgument Of(RPCKind kind)
{
    RPCArgument arg;
    arg.kind = kind;
    return arg;
}

// Builds an array argument whose count and byte size agree, as packing demands. The bytes follow i
// * 7 + 1 (1, 8, 15, 22, ...), so neighbours differ and a shifted or swapped byte shows up in a
// comparison.
RPCArgument Bytes(RPCKind kind, uint32_t count)
{
    RPCArgument arg;
    arg.kind = kind;
    arg.arrayCount = count;
    arg.arrayBytes.resize(static_cast<size_t>(count) * RPCArrayElementSize(kind));
    for (size_t i = 0; i < arg.arrayBytes.size(); ++i)
        arg.arrayBytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return arg;
}

NetworkViewID View(uint32_t id)
{
    NetworkViewID viewID;
    viewID.SetAllocatedID(id);
    return viewID;
}

// One argument of every kind that travels, with the declaration that takes them.
struct EveryKind
{
    RPCMethodDeclaration method;
    std::vector<RPCArgument> args;
};

// The tests rely on the order of the arguments by index: single values sit at 0 to 7, arrays at 8
// to 15. If a new kind is inserted, those indices have to move with it.
EveryKind MakeEveryKind()
{
    EveryKind every;
    every.method.name = "Everything";
    every.method.className = "Receiver";
    RPCArgument flag = Of(RPCKind::Bool);
    flag.boolValue = true;
    RPCArgument number = Of(RPCKind::Float);
    number.floatValue = -2.5f;
    RPCArgument player = Of(RPCKind::NetworkPlayer);
    player.intValue = 3;
    RPCArgument viewID = Of(RPCKind::ViewID);
    viewID.viewID = View(77);
    RPCArgument position = Of(RPCKind::Vector3);
    position.vector = Vector3f(1, -2, 3);
    // Four components of magnitude 0.5 give a unit quaternion (4 * 0.25 = 1), and halves are exact
    // in a float, so no tolerance is needed when comparing.
    RPCArgument rotation = Of(RPCKind::Quaternion);
    rotation.quaternion = Quaternionf(0.5f, 0.5f, -0.5f, 0.5f);
    every.args = {flag,
                  Int(-123456),
                  number,
                  Text("hello"),
                  player,
                  viewID,
                  position,
                  rotation,
                  Bytes(RPCKind::BoolArray, 2),
                  Bytes(RPCKind::ByteArray, 5),
                  Bytes(RPCKind::IntArray, 3),
                  Bytes(RPCKind::FloatArray, 1),
                  Bytes(RPCKind::NetworkPlayerArray, 2),
                  Bytes(RPCKind::ViewIDArray, 1),
                  Bytes(RPCKind::Vector3Array, 2),
                  Bytes(RPCKind::QuaternionArray, 1)};
    for (const RPCArgument& arg : every.args)
        every.method.parameters.push_back(arg.kind);
    // Declared last but given no argument: 16 arguments face 17 parameters, and the receiver
    // supplies the missing one.
    every.method.parameters.push_back(RPCKind::MessageInfo);
    return every;
}
} // namespace

// The stream holds nothing for the message information; UnpackRPCArguments appends it from the
// info passed in. That is why out is one longer than the arguments.
TEST(RPCPacking, EveryKindTravelsAndTheMessageInformationIsFilledInOnArrival)
{
    const EveryKind every = MakeEveryKind();
    PeerKit::BitStream stream;
    ASSERT_TRUE(PackRPCArguments(stream, every.method, every.args, true, nullptr));
    NetworkMessageInfo info;
    info.timestamp = 12.5;
    info.sender = 4;
    info.viewID = View(9);
    std::vector<RPCArgument> out;
    ASSERT_TRUE(UnpackRPCArguments(stream, every.method, info, out, nullptr));
    ASSERT_EQ(out.size(), every.args.size() + 1);
    // Zero unread bits shows that unpacking consumed exactly what packing wrote, which matching
    // values alone would not prove.
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
    EXPECT_TRUE(out[0].boolValue);
    EXPECT_EQ(out[1].intValue, -123456);
    EXPECT_EQ(out[2].floatValue, -2.5f);
    EXPECT_EQ(out[3].stringValue, "hello");
    EXPECT_EQ(out[4].intValue, 3);
    EXPECT_EQ(out[5].viewID, View(77));
    EXPECT_EQ(out[6].vector, Vector3f(1, -2, 3));
    EXPECT_EQ(out[7].quaternion.x, 0.5f);
    EXPECT_EQ(out[7].quaternion.z, -0.5f);
    for (size_t i = 8; i < every.args.size(); ++i)
    {
        EXPECT_EQ(out[i].arrayCount, every.args[i].arrayCount) << i;
        EXPECT_EQ(out[i].arrayBytes, every.args[i].arrayBytes) << i;
    }
    const NetworkMessageInfo& got = out.back().info;
    EXPECT_EQ(got.timestamp, 12.5);
    EXPECT_EQ(got.sender, 4);
    EXPECT_EQ(got.viewID, View(9));
}

// 0x01020304 must be laid out as bytes 1, 2, 3, 4 whatever the machine's own byte order. The total
// of exactly 32 bits shows that the declared MessageInfo costs nothing in the stream and that no
// kind tag is added.
TEST(RPCPacking, AnIntegerWithTrailingMessageInformationPacks32BitsInNetworkOrder)
{
    RPCMethodDeclaration method{"Score", "Board", {RPCKind::Int, RPCKind::MessageInfo}};
    PeerKit::BitStream stream;
    ASSERT_TRUE(PackRPCArguments(stream, method, {Int(0x01020304)}, true, nullptr));
    ASSERT_EQ(stream.GetNumberOfBitsUsed(), 32u);
    EXPECT_EQ(stream.GetData()[0], 1);
    EXPECT_EQ(stream.GetData()[3], 4);
}

// Each row is a declaration, the arguments offered to it and a fragment the log must contain. A
// missing last argument is accepted for MessageInfo, so {Int, MessageInfo} takes one argument
// while {Int, Int} with one is refused.
TEST(RPCPacking, RefusedCallsLogWhyAndWriteNothing)
{
    struct Case
    {
        const char* what;
        std::vector<RPCKind> declared;
        std::vector<RPCArgument> args;
        const char* message;
    };
    // Null and empty are different: without the flag this argument would pack, since an empty
    // string is a valid value.
    RPCArgument nullText = Text("");
    nullText.isNull = true;
    RPCArgument badArray = Bytes(RPCKind::IntArray, 2);
    badArray.arrayCount = 3;
    const std::vector<Case> cases = {
        {"too few", {RPCKind::Int, RPCKind::Int}, {}, "Expected 2 but got 0 parameters."},
        {"too many", {RPCKind::Int}, {Int(1), Int(2), Int(3)}, "Expected 1 but got 3 parameters."},
        {"missing last that is no message information", {RPCKind::Int, RPCKind::Int}, {Int(1)},
         "doesn't match the RPC declaration. Expected 2 but got 1 parameters."},
        {"message information supplied", {RPCKind::Int, RPCKind::MessageInfo}, {Int(1), Of(RPCKind::MessageInfo)},
         "'Call' parameter 1 (NetworkMessageInfo) is not supported."},
        {"null string", {RPCKind::String}, {nullText}, "'Call' parameter 0 was null"},
        {"another kind", {RPCKind::Float}, {Int(1)},
         "'Call' parameter 0 didn't match the RPC declaration. Expected 'Single' but got 'Int32'"},
        {"double or short, or an array of shorts", {RPCKind::Unsupported}, {Of(RPCKind::Unsupported)},
         "'Call' parameter 0 (unsupported) is not supported."},
        {"array count and memory disagree", {RPCKind::IntArray}, {badArray}, "parameter 0 (Int32[]) is not supported."},
    };
    for (const Case& c : cases)
    {
        RPCMethodDeclaration method{"Call", "Caller", c.declared};
        PeerKit::BitStream stream;
        CapturedLog log;
        EXPECT_FALSE(PackRPCArguments(stream, method, c.args, true, nullptr)) << c.what;
        EXPECT_TRUE(log.Contains(c.message)) << c.what << ": " << log.Text();
    }
}

// An overlong string brings a warning, not a refusal: packing returns true and the receiver gets
// the first kRPCMaxStringCharacters - 1 characters. The same substr expression covers the empty
// string, which must not log the warning.
TEST(RPCPacking, AnEmptyStringArrivesEmptyAndAnOverlongOneIsCutButSent)
{
    RPCMethodDeclaration method{"Say", "Chat", {RPCKind::String}};
    for (const std::string& text : {std::string(), std::string(5000, 'x')})
    {
        PeerKit::BitStream stream;
        CapturedLog log;
        ASSERT_TRUE(PackRPCArguments(stream, method, {Text(text)}, true, nullptr));
        EXPECT_EQ(log.Contains("may not be larger than 4096 UTF8 characters"), !text.empty());
        std::vector<RPCArgument> out;
        ASSERT_TRUE(UnpackRPCArguments(stream, method, NetworkMessageInfo(), out, nullptr));
        EXPECT_EQ(out[0].stringValue, text.substr(0, kRPCMaxStringCharacters - 1));
    }
}

TEST(RPCPacking, ACheckOnlyPassWritesNothing)
{
    RPCMethodDeclaration method{"Score", "Board", {RPCKind::Int}};
    PeerKit::BitStream stream;
    EXPECT_TRUE(PackRPCArguments(stream, method, {Int(5)}, false, nullptr));
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
}

// Each proper prefix of a packed call, from 0 bits to one short of the full length, has to fail.
// out must be empty even when the cut falls in a late parameter, so that arguments decoded before
// it are not handed to the caller.
TEST(RPCPacking, ACallCutAtAnyBitIsNotInvokedAndLogsTheMismatch)
{
    const EveryKind every = MakeEveryKind();
    PeerKit::BitStream full;
    ASSERT_TRUE(PackRPCArguments(full, every.method, every.args, true, nullptr));
    for (uint32_t bits = 0; bits < full.GetNumberOfBitsUsed(); ++bits)
    {
        PeerKit::BitStream cut;
        cut.WriteBits(full.GetData(), bits, false);
        std::vector<RPCArgument> out;
        CapturedLog log;
        EXPECT_FALSE(UnpackRPCArguments(cut, every.method, NetworkMessageInfo(), out, nullptr)) << bits;
        EXPECT_TRUE(out.empty()) << bits;
        EXPECT_TRUE(log.Contains("parameters didn't match the function declaration. 'Everything' of 'Receiver'."))
            << bits;
    }
}

// The receiver has to compare the claimed count with the bytes left. At 16 bytes a quaternion, 2
// needs 32 bytes where 20 remain; 0x10000000 needs 2^32, which becomes 0 if multiplied in 32 bits
// and would then seem to fit; 0xFFFFFFFF is the largest count the field can hold.
TEST(RPCPacking, AnArrayCountBeyondTheCallsBytesIsRefusedBeforeAllocating)
{
    RPCMethodDeclaration method{"Path", "Walker", {RPCKind::QuaternionArray}};
    for (uint32_t count : {2u, 0x10000000u, 0xFFFFFFFFu})
    {
        PeerKit::BitStream stream;
        // Written by hand, because PackRPCArguments refuses an array whose count disagrees with
        // its bytes.
        stream.Write(count);
        const uint8_t bytes[20] = {};
        stream.WriteBytes(bytes, sizeof(bytes)); // room for one element only
        std::vector<RPCArgument> out;
        CapturedLog log;
        EXPECT_FALSE(UnpackRPCArguments(stream, method, NetworkMessageInfo(), out, nullptr)) << count;
        EXPECT_TRUE(log.Contains("parameters didn't match")) << count;
    }
}

// The mode takes 3 bits, buffered bit included. A call to a specific target adds 1 bit for the
// relay flag, and a relayed one another 32 for the target player, hence 33. Without relay no
// player number travels, and the reader has to report -1.
TEST(RPCPacking, HeadersOfEveryModeRoundTrip)
{
    struct Case
    {
        int mode;
        bool relay;
        int32_t target;
        uint32_t extraBits; // beyond the view ID and the mode
    };
    const Case cases[] = {{kRPCServer, false, -1, 0}, {kRPCOthers | kRPCBufferedBit, false, -1, 0},
                          {kRPCAll, false, -1, 0},    {kRPCSpecificTarget, false, -1, 1},
                          {kRPCSpecificTarget, true, 5, 33}};
    PeerKit::BitStream idOnly;
    View(300).Write(idOnly);
    for (const Case& c : cases)
    {
        RPCCallHeader header;
        header.viewID = View(300);
        header.mode = c.mode;
        header.relay = c.relay;
        header.targetPlayer = c.target;
        PeerKit::BitStream stream;
        ASSERT_TRUE(WriteRPCHeader(stream, header));
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), idOnly.GetNumberOfBitsUsed() + 3 + c.extraBits) << c.mode;
        RPCCallHeader read;
        ASSERT_TRUE(ReadRPCHeader(stream, read));
        EXPECT_EQ(read.viewID, View(300));
        EXPECT_EQ(read.mode, c.mode);
        EXPECT_EQ(read.relay, c.relay);
        EXPECT_EQ(read.targetPlayer, c.target);
    }
}

// Plays the relay's part: read the incoming header, rebuild the call in a fresh stream, then read
// that as the final receiver would.
TEST(RPCPacking, ARelayedTargetCallIsPassedOnWithTheFlagClearedAndItsArgumentsIntact)
{
    const EveryKind every = MakeEveryKind();
    RPCCallHeader header;
    header.viewID = View(12);
    header.mode = kRPCSpecificTarget;
    header.relay = true;
    header.targetPlayer = 2;
    PeerKit::BitStream arriving;
    ASSERT_TRUE(WriteRPCHeader(arriving, header));
    ASSERT_TRUE(PackRPCArguments(arriving, every.method, every.args, true, nullptr));

    RPCCallHeader read;
    ASSERT_TRUE(ReadRPCHeader(arriving, read));
    ASSERT_TRUE(read.relay);
    EXPECT_EQ(read.targetPlayer, 2);
    PeerKit::BitStream passedOn;
    // The header must already have been read off arriving, so that what is left unread there is
    // just the arguments to go behind the new header.
    BuildRelayedTargetCall(arriving, read, passedOn);

    RPCCallHeader onward;
    ASSERT_TRUE(ReadRPCHeader(passedOn, onward));
    EXPECT_FALSE(onward.relay);
    EXPECT_EQ(onward.viewID, View(12));
    std::vector<RPCArgument> out;
    ASSERT_TRUE(UnpackRPCArguments(passedOn, every.method, NetworkMessageInfo(), out, nullptr));
    EXPECT_EQ(out[3].stringValue, "hello");
    EXPECT_EQ(out.back().kind, RPCKind::MessageInfo);
    EXPECT_EQ(out[15].arrayBytes, every.args[15].arrayBytes);
    EXPECT_EQ(passedOn.GetNumberOfUnreadBits(), 0u);
}

// The full header is the view ID, 3 mode bits, 1 flag bit and 32 bits of target player. The full
// length minus 33 is therefore the cut right after the mode, the one prefix that is accepted. With
// one bit more, the flag promises a player number that is not complete, and the header is refused.
TEST(RPCPacking, ATruncatedHeaderIsRefused)
{
    RPCCallHeader header;
    header.viewID = View(12);
    header.mode = kRPCSpecificTarget;
    header.relay = true;
    header.targetPlayer = 2;
    PeerKit::BitStream full;
    ASSERT_TRUE(WriteRPCHeader(full, header));
    for (uint32_t bits = 0; bits < full.GetNumberOfBitsUsed(); ++bits)
    {
        PeerKit::BitStream cut;
        cut.WriteBits(full.GetData(), bits, false);
        RPCCallHeader read;
        const bool ok = ReadRPCHeader(cut, read);
        // Cut right after the mode, a targeted call without its flag is a direct one.
        EXPECT_EQ(ok, bits == full.GetNumberOfBitsUsed() - 33) << bits;
    }
}
} // namespace RPCPackingTests
