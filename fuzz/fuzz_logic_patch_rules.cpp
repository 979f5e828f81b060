// The struct-message patch rules ("gamenetbufadjust"): the text parser, then every rule of the
// chosen id applied in both directions to a payload inside a buffer of the chosen capacity.
//
// Input: u16 id, u16 capacity (below 4096), u16 payload length (at most the capacity), text.
#include "LogicCpp/Network/BufAdjustMgr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const short id = static_cast<short>(data[0] | (data[1] << 8));
    const short capacity = static_cast<short>((data[2] | (data[3] << 8)) % 4096);
    const short length = static_cast<short>((data[4] | (data[5] << 8)) % (capacity + 1));
    LogicCpp::BufAdjustMgr mgr;
    mgr.ParseInfo(std::string(reinterpret_cast<const char*>(data + 6), size - 6));
    for (auto direction : {LogicCpp::BufAdjustMgr::Receive, LogicCpp::BufAdjustMgr::Send})
    {
        // Exactly capacity bytes, so any write past it is caught.
        std::vector<unsigned char> buffer(static_cast<size_t>(capacity));
        for (size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = static_cast<unsigned char>(i);
        short patched = length;
        mgr.AdjustBuf(id, direction, buffer.data(), capacity, patched);
        if (patched < 0 || patched > capacity)
            __builtin_trap();
    }
    return 0;
}
