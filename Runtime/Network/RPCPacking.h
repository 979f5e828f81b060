#pragma once
// The wire side of a remote call on a network view: the call header (view ID, mode, and for a
// targeted call the relay flag and target) and the arguments, packed in parameter order against
// the method's declared parameter kinds. The script layer maps a method's declaration and its
// managed arguments onto these kinds; everything that reads arriving bytes lives here, so every
// count and length is checked against the bits the call actually holds.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/NetworkMessageInfo.h"
#include "Runtime/Network/NetworkViewID.h"

#include <cstdint>
#include <string>
#include <vector>

namespace PeerKit
{
class BitStream;
}
class Object;

// Receivers in bits 0-1; bit 2 asks the server to buffer the call for later joiners.
enum RPCMode
{
    kRPCServer = 0,
    kRPCOthers = 1,
    kRPCAll = 2,
    kRPCSpecificTarget = 3,
    kRPCBufferedBit = 4,
};

// A declared parameter's kind: the types a call may carry.
enum class RPCKind : uint8_t
{
    Bool,
    Int,
    Float,
    String,
    NetworkPlayer,
    ViewID,
    Vector3,
    Quaternion,
    MessageInfo, // not sent; only as the last parameter, filled in on arrival
    BoolArray,
    ByteArray,
    IntArray,
    FloatArray,
    NetworkPlayerArray,
    ViewIDArray,
    Vector3Array,
    QuaternionArray,
    Unsupported, // anything else the script layer meets (double, short, classes, ...)
};

// Bytes of one element of an array kind in its raw wire form; 0 for a kind that is no array.
int RPCArrayElementSize(RPCKind kind);

// One argument value. Arrays keep their element memory as it travels (count × element size).
struct RPCArgument
{
    RPCKind kind = RPCKind::Unsupported;
    bool isNull = false; // a null reference from the caller; never sent
    bool boolValue = false;
    int32_t intValue = 0; // also the player index
    float floatValue = 0;
    std::string stringValue;
    NetworkViewID viewID;
    Vector3f vector = Vector3f(0, 0, 0);
    Quaternionf quaternion = Quaternionf(0, 0, 0, 1);
    uint32_t arrayCount = 0;
    std::vector<uint8_t> arrayBytes;
    NetworkMessageInfo info;
    std::string typeName; // the caller's type, for the messages; empty: the kind's name
};

// A method as the packer sees it: its name, its class's name (for the messages) and its kinds.
struct RPCMethodDeclaration
{
    std::string name;
    std::string className;
    std::vector<RPCKind> parameters;
};

struct RPCCallHeader
{
    NetworkViewID viewID;
    int mode = 0;            // all three bits
    bool relay = false;      // mode 3: a client asks the server to pass the call on
    int32_t targetPlayer = -1; // with relay
};

// The header; false when the view ID has no wire form.
bool WriteRPCHeader(PeerKit::BitStream& stream, const RPCCallHeader& header);
// Reads the view ID and the mode, and for mode 3 the relay flag (when a bit is left) and the
// target; false for a stream too short for what it announces.
bool ReadRPCHeader(PeerKit::BitStream& stream, RPCCallHeader& header);

// Checks the supplied arguments against the declaration and, when write is set, writes them.
// A refusal logs its error against the context and writes nothing usable (the caller drops the
// stream).
bool PackRPCArguments(PeerKit::BitStream& stream, const RPCMethodDeclaration& method,
                      const std::vector<RPCArgument>& args, bool write, const Object* context);
// Reads one argument per declared parameter; the message-information parameter is filled from
// info. False, with the parameter-mismatch error logged, when a kind is not supported or the
// stream ends before the last argument; nothing is allocated beyond what the stream can hold.
bool UnpackRPCArguments(PeerKit::BitStream& stream, const RPCMethodDeclaration& method, const NetworkMessageInfo& info,
                        std::vector<RPCArgument>& out, const Object* context);

// The server's copy of a targeted call it passes on: the header with the relay flag cleared,
// then every unread bit of the arriving stream.
void BuildRelayedTargetCall(PeerKit::BitStream& arriving, const RPCCallHeader& header, PeerKit::BitStream& out);

// The string limit of an argument, in UTF-8 bytes (the compressor's 4096 characters).
constexpr int kRPCMaxStringCharacters = 4096;
