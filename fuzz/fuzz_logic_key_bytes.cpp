// Settings pushed as key/bytes pairs (bridge id 8), among them the stored login's key piece.
#include "LogicFuzzSandbox.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LogicFuzzStart();
    LogicFuzzSend(8, data, size);
    return 0;
}
