// Fuzzes the whole-list reads of the five typed synchronised lists: ReadInstance into a new
// list and ReadReference into an unbound one, each from the same bytes. A read that runs out
// raises the reader's exception, which is the refusal; nothing may crash, overrun or allocate
// for a count the bytes cannot hold.
#include "Platform/ManagedRuntime/MonoException.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/networking/messages/NetBuffer.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/objects/SyncLists.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace SyncListInstanceFuzz
{
namespace
{
bool QuietLog(LogType, const char*, va_list)
{
    return true;
}

template<class List>
void ReadBoth(const OrvaneEngine::Networking::ByteArray& bytes)
{
    using OrvaneEngine::Networking::NetworkReader;
    try
    {
        NetworkReader reader(bytes);
        List::ReadInstance(reader);
    }
    catch (const MonoException&)
    {
    }
    try
    {
        NetworkReader reader(bytes);
        List list;
        List::ReadReference(reader, list);
    }
    catch (const MonoException&)
    {
    }
}
} // namespace
} // namespace SyncListInstanceFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace OrvaneEngine::Networking;
    using namespace SyncListInstanceFuzz;
    SetLogEntryHandler(&QuietLog);
    ByteArray bytes = MakeByteArray(size);
    if (size > 0)
        std::memcpy(bytes->data(), data, size);
    ReadBoth<SyncListString>(bytes);
    ReadBoth<SyncListFloat>(bytes);
    ReadBoth<SyncListInt>(bytes);
    ReadBoth<SyncListUInt>(bytes);
    ReadBoth<SyncListBool>(bytes);
    SetLogEntryHandler(nullptr);
    return 0;
}
