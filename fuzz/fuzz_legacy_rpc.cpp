// Fuzzes the receiving side of a remote call. The first byte gives the method's parameter count
// (0-7), the next bytes one kind each; the rest is the arriving call: its header, and then either
// the arguments, read against the declaration, or (for a targeted call a client asks the server to
// pass on) the copy the server sends onward, whose header is read again. Nothing may crash, read
// past the call or allocate beyond what it holds, and a malformed call is refused. A first byte
// of 0xF0 to 0xF2 makes the rest the body of one of the layer's own procedures instead: an
// instantiation record, a network destroy's view ID or a view-ID batch number.
#include "FuzzRequire.h"

#include "Platform/Transport/BitStream.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/RPCPacking.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using FuzzRequire::Require;
    static const bool s_Quiet = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        return true;
    }();
    (void)s_Quiet;
    if (size == 0)
        return 0;
    if (data[0] >= 0xF0 && data[0] <= 0xF2)
    {
        PeerKit::BitStream body;
        body.WriteBytes(data + 1, size - 1);
        const uint32_t bodyBits = body.GetNumberOfBitsUsed();
        if (data[0] == 0xF0)
        {
            InstantiateRecord record;
            const bool ok = ReadInstantiateRecord(body, record);
            Require(record.viewIDs.size() <= NetworkManager::kMaxInstantiateViewIDs);
            Require(record.viewIDs.size() * 16 <= bodyBits);
            (void)ok;
        }
        else if (data[0] == 0xF1)
        {
            NetworkViewID id;
            if (!id.Read(body))
                Require(id == NetworkViewID());
        }
        else
        {
            uint32_t batch = 0;
            (void)body.Read(batch);
        }
        Require(body.GetReadOffset() <= bodyBits);
        return 0;
    }
    const size_t count = data[0] % 8;
    if (size < 1 + count)
        return 0;
    RPCMethodDeclaration method{"Fuzzed", "FuzzTarget", {}};
    for (size_t i = 0; i < count; ++i)
        method.parameters.push_back(static_cast<RPCKind>(data[1 + i] % (static_cast<int>(RPCKind::Unsupported) + 1)));

    PeerKit::BitStream call;
    call.WriteBytes(data + 1 + count, size - 1 - count);
    const uint32_t callBits = call.GetNumberOfBitsUsed();
    RPCCallHeader header;
    if (!ReadRPCHeader(call, header))
        return 0;
    Require(call.GetReadOffset() <= callBits);
    if (header.relay)
    {
        const uint32_t unread = call.GetNumberOfUnreadBits();
        PeerKit::BitStream onward;
        BuildRelayedTargetCall(call, header, onward);
        Require(call.GetNumberOfUnreadBits() == 0);
        RPCCallHeader again;
        Require(ReadRPCHeader(onward, again));
        Require(!again.relay && again.viewID == header.viewID && again.mode == header.mode);
        Require(onward.GetNumberOfUnreadBits() == unread);
        return 0;
    }
    NetworkMessageInfo info;
    info.sender = 1;
    info.viewID = header.viewID;
    std::vector<RPCArgument> args;
    const bool ok = UnpackRPCArguments(call, method, info, args, nullptr);
    Require(call.GetReadOffset() <= callBits);
    if (!ok)
    {
        Require(args.empty());
        return 0;
    }
    Require(args.size() == method.parameters.size());
    size_t arrayBytes = 0;
    for (size_t i = 0; i < args.size(); ++i)
    {
        Require(args[i].kind == method.parameters[i] && args[i].kind != RPCKind::Unsupported);
        const int elementSize = RPCArrayElementSize(args[i].kind);
        Require(args[i].arrayBytes.size() == static_cast<size_t>(args[i].arrayCount) * elementSize);
        arrayBytes += args[i].arrayBytes.size();
        Require(args[i].stringValue.size() < static_cast<size_t>(kRPCMaxStringCharacters) + 1);
        if (args[i].kind == RPCKind::MessageInfo)
            Require(args[i].info.viewID == header.viewID);
    }
    Require(arrayBytes <= size);
    return 0;
}
