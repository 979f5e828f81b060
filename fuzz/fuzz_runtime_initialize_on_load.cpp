// The load-time method lists read from outside bytes, as the global settings file holds them:
// streamed, byte-swapped, and through the safe reader against the manager's own type tree.
// Any bytes must be read without leaving the data or unbounded allocation, and running both
// groups of the lists read must check every index against its table.
// Input: one selector byte (bits 0-1 the read), then the manager's data.
#include "FuzzObjectReads.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool initialized = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel();
        return true;
    }();
    (void)initialized;
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);

    auto* manager = static_cast<RuntimeInitializeOnLoadManager*>(
        Object::Produce(RuntimeInitializeOnLoadManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    FuzzObjectReads::Read(*manager, bytes, data[0] & 3, false);
    manager->ExecuteInitializeOnLoad(kBeforeSceneLoad);
    manager->ExecuteInitializeOnLoad(kAfterSceneLoad);
    delete_object_internal(manager);
    return 0;
}
