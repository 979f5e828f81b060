// The time and input managers read from outside bytes, as the global settings file holds
// them: streamed, byte-swapped, and through the safe reader against the manager's own type
// tree (optionally marked as the oldest input settings version). Any bytes must be read
// without leaving the data, without unbounded allocation, and leave a manager that a frame
// can evaluate.
// Input: one selector byte (bits 0-1 the read, bit 2 the input manager, bit 3 version 1),
// then the manager's data.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

namespace
{
template<bool kSwap>
void StreamedRead(Object& object, const dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> reader(0);
    CachedReader& cache = reader.GetCachedReader();
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    cache.End();
}

void SafeRead(Object& object, const dynamic_array<uint8_t>& bytes, bool swap, bool versionOne)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &object, 0);
    object.VirtualRedirectTransfer(proxy);
    if (versionOne)
        tree.GetNode(0).m_Version = 1;
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, int64_t(bytes.size()), swap ? kSwapEndianess : 0);
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    cache.End();
}
} // namespace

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
    const int read = data[0] & 3;
    const bool input = (data[0] & 4) != 0;
    const bool versionOne = (data[0] & 8) != 0;
    // Reused: a fresh buffer per input would make the engine heap map and release a pool
    // every time.
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);

    Object* manager = Object::Produce(input ? InputManager::kClassID : TimeManager::kClassID, 0, kMemBaseObject,
                                      kCreateObjectDefault);
    switch (read)
    {
    case 0:
        StreamedRead<false>(*manager, bytes);
        break;
    case 1:
        StreamedRead<true>(*manager, bytes);
        break;
    default:
        SafeRead(*manager, bytes, read == 3, versionOne);
        break;
    }
    manager->CheckConsistency();
    if (input)
    {
        auto* inputManager = static_cast<InputManager*>(manager);
        inputManager->ProcessInput();
        inputManager->GetAxis("Horizontal");
    }
    else
    {
        static_cast<TimeManager*>(manager)->Update();
    }
    delete_object_internal(manager);
    return 0;
}
