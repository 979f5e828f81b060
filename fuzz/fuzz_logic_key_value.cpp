// Settings pushed as key/value texts (bridge id 4).
#include "LogicFuzzSandbox.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LogicFuzzStart();
    LogicFuzzSend(4, data, size);
    return 0;
}
