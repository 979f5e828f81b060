/*
 * Logs the byte count before aborting, so growth code never continues with null storage.
 */
#include "Runtime/Utilities/dynamic_array.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstdlib>

void DynamicArrayAllocationFailed(size_t bytes)
{
    printf_console("dynamic_array: could not allocate %zu bytes\n", bytes);
    std::abort();
}
