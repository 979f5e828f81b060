// Fuzzes the network kit's bit stream reads and the remote-call reader: the first bytes choose
// a sequence of reads (bits, 0- to 64-bit fields, typed values, raw bytes, strings), which run
// over the rest; then the rest goes to HandleRPCPacket. No read may pass the end, and a failed
// read must leave its destination as it was.
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/Peer.h"
#include "Platform/Transport/StringCompressor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace BitstreamFuzz
{
using PeerKit::BitStream;

template<class T>
void CheckedRead(BitStream& stream)
{
    T value;
    std::memset(&value, 0xA5, sizeof(value));
    T before = value;
    const uint32_t offset = stream.GetReadOffset();
    if (!stream.Read(value) && (std::memcmp(&value, &before, sizeof(T)) != 0 || stream.GetReadOffset() != offset))
        __builtin_trap();
}

// Reads the call's arguments the way the legacy layer's handlers do.
void ReadArguments(PeerKit::RPCParameters* parameters)
{
    BitStream arguments(parameters->input, (parameters->numberOfBitsOfData + 7) / 8);
    uint32_t group = 0;
    arguments.Read(group);
    std::string name;
    PeerKit::StringCompressor::Instance()->DecodeString(name, 4096, &arguments);
}

PeerKit::Peer& CallTarget()
{
    static PeerKit::Peer s_Peer;
    static bool s_Registered = false;
    if (!s_Registered)
    {
        s_Peer.RegisterAsRemoteProcedureCall("__RPCNetworkInstantiate", &ReadArguments);
        s_Peer.RegisterAsRemoteProcedureCall("a", &ReadArguments);
        s_Registered = true;
    }
    return s_Peer;
}
} // namespace BitstreamFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace BitstreamFuzz;
    if (size == 0)
        return 0;
    const size_t opCount = std::min<size_t>(data[0] % 32, size - 1);
    const uint8_t* ops = data + 1;
    const uint8_t* rest = data + 1 + opCount;
    const size_t restSize = size - 1 - opCount;

    BitStream stream(rest, restSize);
    for (size_t i = 0; i < opCount; ++i)
    {
        const uint8_t op = ops[i];
        // Field widths, byte counts and skips take the next op byte as their size.
        const uint8_t parameter = i + 1 < opCount ? ops[i + 1] : 0;
        switch (op % 12)
        {
        case 0:
        {
            bool bit = true;
            const uint32_t offset = stream.GetReadOffset();
            if (!stream.ReadBit(bit) && (!bit || stream.GetReadOffset() != offset))
                __builtin_trap();
            break;
        }
        case 1:
        {
            uint64_t value = 0x5A5A5A5A5A5A5A5Aull;
            const unsigned count = parameter % 65;
            ++i;
            if (!stream.ReadBitsValue(value, count) && value != 0x5A5A5A5A5A5A5A5Aull)
                __builtin_trap();
            break;
        }
        case 2:
            CheckedRead<uint16_t>(stream);
            break;
        case 3:
            CheckedRead<uint32_t>(stream);
            break;
        case 4:
            CheckedRead<uint64_t>(stream);
            break;
        case 5:
            CheckedRead<float>(stream);
            break;
        case 6:
            CheckedRead<double>(stream);
            break;
        case 7:
        {
            uint8_t bytes[32];
            std::memset(bytes, 0x33, sizeof(bytes));
            ++i;
            if (!stream.ReadBytes(bytes, parameter % 33) && bytes[0] != 0x33)
                __builtin_trap();
            break;
        }
        case 8:
        {
            std::string text = "kept";
            if (!PeerKit::StringCompressor::Instance()->DecodeString(text, 4096, &stream) && text != "kept")
                __builtin_trap();
            break;
        }
        case 9:
        {
            char buffer[17];
            PeerKit::StringCompressor::Instance()->DecodeString(buffer, sizeof(buffer), &stream);
            break;
        }
        case 10:
            stream.AlignReadToByteBoundary();
            break;
        default:
            stream.IgnoreBits(parameter);
            ++i;
            break;
        }
        if (stream.GetReadOffset() > stream.GetNumberOfBitsUsed())
            __builtin_trap();
    }
    PeerKit::SystemAddress sender("127.0.0.1", 4000);
    CallTarget().HandleRPCPacket(reinterpret_cast<const char*>(rest), static_cast<int>(restSize), sender);
    return 0;
}
