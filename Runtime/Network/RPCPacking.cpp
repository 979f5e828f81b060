#include "Runtime/Network/RPCPacking.h"

#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/StringCompressor.h"
#include "Runtime/Network/NetworkManager.h"

#include <algorithm>
#include <cstring>

namespace
{
const char* RPCKindName(RPCKind kind)
{
    switch (kind)
    {
        case RPCKind::Bool: return "Boolean";
        case RPCKind::Int: return "Int32";
        case RPCKind::Float: return "Single";
        case RPCKind::String: return "String";
        case RPCKind::NetworkPlayer: return "NetworkPlayer";
        case RPCKind::ViewID: return "NetworkViewID";
        case RPCKind::Vector3: return "Vector3";
        case RPCKind::Quaternion: return "Quaternion";
        case RPCKind::MessageInfo: return "NetworkMessageInfo";
        case RPCKind::BoolArray: return "Boolean[]";
        case RPCKind::ByteArray: return "Byte[]";
        case RPCKind::IntArray: return "Int32[]";
        case RPCKind::FloatArray: return "Single[]";
        case RPCKind::NetworkPlayerArray: return "NetworkPlayer[]";
        case RPCKind::ViewIDArray: return "NetworkViewID[]";
        case RPCKind::Vector3Array: return "Vector3[]";
        case RPCKind::QuaternionArray: return "Quaternion[]";
        case RPCKind::Unsupported: break;
    }
    return "unsupported";
}

// A kind that travels (the message information is filled in, not sent).
bool IsSendableKind(RPCKind kind)
{
    return kind != RPCKind::Unsupported && kind != RPCKind::MessageInfo;
}

void WriteFloats(PeerKit::BitStream& stream, const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        stream.Write(values[i]);
}

bool ReadFloats(PeerKit::BitStream& stream, float* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!stream.Read(values[i]))
            return false;
    return true;
}

void WriteArgument(PeerKit::BitStream& stream, const RPCArgument& arg)
{
    switch (arg.kind)
    {
        case RPCKind::Bool: stream.Write(arg.boolValue); break;
        case RPCKind::Int:
        case RPCKind::NetworkPlayer: stream.Write(arg.intValue); break;
        case RPCKind::Float: stream.Write(arg.floatValue); break;
        case RPCKind::String:
        {
            // The compressor cuts what is beyond its limit; the call still goes out.
            PeerKit::StringCompressor::Instance()->EncodeString(arg.stringValue, kRPCMaxStringCharacters, &stream);
            break;
        }
        case RPCKind::ViewID: arg.viewID.Write(stream); break;
        case RPCKind::Vector3:
        {
            const float v[3] = {arg.vector.x, arg.vector.y, arg.vector.z};
            WriteFloats(stream, v, 3);
            break;
        }
        case RPCKind::Quaternion:
        {
            const float q[4] = {arg.quaternion.x, arg.quaternion.y, arg.quaternion.z, arg.quaternion.w};
            WriteFloats(stream, q, 4);
            break;
        }
        default:
            stream.Write(arg.arrayCount);
            stream.WriteBytes(arg.arrayBytes.data(), arg.arrayBytes.size());
            break;
    }
}

bool ReadArgument(PeerKit::BitStream& stream, RPCKind kind, const NetworkMessageInfo& info, RPCArgument& arg)
{
    arg.kind = kind;
    switch (kind)
    {
        case RPCKind::Bool: return stream.Read(arg.boolValue);
        case RPCKind::Int:
        case RPCKind::NetworkPlayer: return stream.Read(arg.intValue);
        case RPCKind::Float: return stream.Read(arg.floatValue);
        case RPCKind::String:
            // A decode fails only when the call ends inside the text: the arguments are short.
            // The receiver's buffer holds the limit with its terminator: one character less.
            return PeerKit::StringCompressor::Instance()->DecodeString(arg.stringValue, kRPCMaxStringCharacters - 1,
                                                                       &stream);
        case RPCKind::ViewID: return arg.viewID.Read(stream);
        case RPCKind::Vector3:
        {
            float v[3];
            if (!ReadFloats(stream, v, 3))
                return false;
            arg.vector = Vector3f(v[0], v[1], v[2]);
            return true;
        }
        case RPCKind::Quaternion:
        {
            float q[4];
            if (!ReadFloats(stream, q, 4))
                return false;
            arg.quaternion = Quaternionf(q[0], q[1], q[2], q[3]);
            return true;
        }
        case RPCKind::MessageInfo: arg.info = info; return true;
        case RPCKind::Unsupported: return false;
        default:
        {
            if (!stream.Read(arg.arrayCount))
                return false;
            // The count is checked against the bytes the call holds before anything is allocated.
            const uint64_t bytes = static_cast<uint64_t>(arg.arrayCount) * RPCArrayElementSize(kind);
            if (bytes > stream.GetNumberOfUnreadBits() / 8u)
                return false;
            arg.arrayBytes.resize(static_cast<size_t>(bytes));
            return stream.ReadBytes(arg.arrayBytes.data(), arg.arrayBytes.size());
        }
    }
}
} // namespace

int RPCArrayElementSize(RPCKind kind)
{
    switch (kind)
    {
        case RPCKind::BoolArray:
        case RPCKind::ByteArray: return 1;
        case RPCKind::IntArray:
        case RPCKind::FloatArray:
        case RPCKind::NetworkPlayerArray: return 4;
        case RPCKind::ViewIDArray:
        case RPCKind::Vector3Array: return 12;
        case RPCKind::QuaternionArray: return 16;
        default: return 0;
    }
}

bool WriteRPCHeader(PeerKit::BitStream& stream, const RPCCallHeader& header)
{
    if (!header.viewID.Write(stream))
        return false;
    stream.WriteBitsValue(static_cast<uint64_t>(header.mode & 7), 3);
    if ((header.mode & 3) == kRPCSpecificTarget)
    {
        stream.WriteBitsValue(header.relay ? 1 : 0, 1);
        if (header.relay)
            stream.Write(header.targetPlayer);
    }
    return true;
}

bool ReadRPCHeader(PeerKit::BitStream& stream, RPCCallHeader& header)
{
    header = RPCCallHeader();
    if (!header.viewID.Read(stream))
        return false;
    uint64_t mode = 0;
    if (!stream.ReadBitsValue(mode, 3))
        return false;
    header.mode = static_cast<int>(mode);
    if ((header.mode & 3) == kRPCSpecificTarget && stream.GetNumberOfUnreadBits() > 0)
    {
        bool relay = false;
        stream.ReadBit(relay);
        header.relay = relay;
        if (relay && !stream.Read(header.targetPlayer))
            return false;
    }
    return true;
}

bool PackRPCArguments(PeerKit::BitStream& stream, const RPCMethodDeclaration& method,
                      const std::vector<RPCArgument>& args, bool write, const Object* context)
{
    const size_t n = args.size();
    const size_t m = method.parameters.size();
    if (n != m && n + 1 != m)
    {
        NetworkError(context,
                     "Sending RPC '%s' failed because the number of supplied parameters doesn't match the rpc "
                     "declaration. Expected %d but got %zd parameters.",
                     method.name.c_str(), static_cast<int>(m), n);
        return false;
    }
    for (size_t i = 0; i < m; ++i)
    {
        const RPCKind declared = method.parameters[i];
        if (i == n)
        {
            if (declared == RPCKind::MessageInfo)
                return true;
            NetworkError(context,
                         "Sending RPC '%s' failed because the number of supplied parameters doesn't match the RPC "
                         "declaration. Expected %d but got %zd parameters.",
                         method.name.c_str(), static_cast<int>(m), n);
            return false;
        }
        const RPCArgument& arg = args[i];
        if (arg.isNull)
        {
            NetworkError(context, "Sending RPC failed because '%s' parameter %d was null", method.name.c_str(),
                         static_cast<int>(i));
            return false;
        }
        const char* argName = arg.typeName.empty() ? RPCKindName(arg.kind) : arg.typeName.c_str();
        if (!IsSendableKind(arg.kind) || !IsSendableKind(declared))
        {
            NetworkError(context, "Sending RPC failed because '%s' parameter %d (%s) is not supported.",
                         method.name.c_str(), static_cast<int>(i), argName);
            return false;
        }
        if (arg.kind != declared)
        {
            NetworkError(context,
                         "Sending RPC failed because '%s' parameter %d didn't match the RPC declaration. Expected "
                         "'%s' but got '%s'",
                         method.name.c_str(), static_cast<int>(i), RPCKindName(declared), argName);
            return false;
        }
        const int elementSize = RPCArrayElementSize(arg.kind);
        if (elementSize != 0 && arg.arrayBytes.size() != static_cast<size_t>(arg.arrayCount) * elementSize)
        {
            // An array whose memory and count disagree would send bytes the receiver reads as others.
            NetworkError(context, "Sending RPC failed because '%s' parameter %d (%s) is not supported.",
                         method.name.c_str(), static_cast<int>(i), argName);
            return false;
        }
        if (arg.kind == RPCKind::String && arg.stringValue.size() > kRPCMaxStringCharacters - 1)
            NetworkError(context, "Strings sent via RPC calls may not be larger than 4096 UTF8 characters");
        if (write)
            WriteArgument(stream, arg);
    }
    return true;
}

bool UnpackRPCArguments(PeerKit::BitStream& stream, const RPCMethodDeclaration& method, const NetworkMessageInfo& info,
                        std::vector<RPCArgument>& out, const Object* context)
{
    out.clear();
    out.reserve(std::min<size_t>(method.parameters.size(), 64));
    bool ok = true;
    for (RPCKind kind : method.parameters)
    {
        RPCArgument arg;
        if (!ReadArgument(stream, kind, info, arg))
        {
            ok = false;
            break;
        }
        out.push_back(std::move(arg));
    }
    if (!ok)
    {
        out.clear();
        NetworkError(context,
                     "Failed to invoke arriving RPC method because the parameters didn't match the function "
                     "declaration. '%s' of '%s'.",
                     method.name.c_str(), method.className.c_str());
    }
    return ok;
}

void BuildRelayedTargetCall(PeerKit::BitStream& arriving, const RPCCallHeader& header, PeerKit::BitStream& out)
{
    header.viewID.Write(out);
    out.WriteBitsValue(static_cast<uint64_t>(header.mode & 7), 3);
    out.Write0();
    while (arriving.GetNumberOfUnreadBits() > 0)
    {
        const unsigned count = std::min(32u, arriving.GetNumberOfUnreadBits());
        uint64_t bits = 0;
        arriving.ReadBitsValue(bits, count);
        out.WriteBitsValue(bits, count);
    }
}
