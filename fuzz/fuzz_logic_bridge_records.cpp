// A block of bridge records: split into records, each handed to the library's handlers.
#include "LogicCpp/OrvaneInterface/BridgeRecordReader.h"
#include "LogicFuzzSandbox.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LogicFuzzStart();
    LogicCpp::BridgeRecordReader reader(data, size);
    LogicCpp::BridgeRecord record;
    size_t consumed = 0;
    while (reader.Next(record))
    {
        consumed += static_cast<size_t>(record.payloadLength) + 4;
        if (consumed > size || record.payloadLength < 0)
            __builtin_trap();
        LogicFuzzSend(record.id, record.payload, static_cast<size_t>(record.payloadLength));
    }
    return 0;
}
