// Outside bytes as a built-in message body: the first byte picks the class, the rest is read.
// What reads must write again and read back to the same fields (the second writing equals the
// first), which also catches a reader that does not mirror its writer.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Utilities/LogAssert.h"
#include "fuzz/FuzzNetworkMessages.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"

#include <cstdint>
#include <vector>

namespace SystemMessagesFuzz
{
using OrvaneEngine::Networking::ByteArray;
using OrvaneEngine::Networking::NetworkReader;
using OrvaneEngine::Networking::NetworkWriter;

ByteArray Written(const FuzzNetworkMessages::MessageBase& message, NetworkWriter& writer)
{
    message.Serialize(writer);
    return writer.ToArray();
}
} // namespace SystemMessagesFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace SystemMessagesFuzz;
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace SystemMessagesFuzz;
    if (size == 0)
        return 0;
    const auto make = FuzzNetworkMessages::kMessages[data[0] % FuzzNetworkMessages::kMessageCount];
    const auto message = make();
    NetworkReader reader(std::make_shared<std::vector<uint8_t>>(data + 1, data + size));
    try
    {
        message->Deserialize(reader);
    }
    catch (const System::IndexOutOfRangeException&)
    {
        return 0;
    }
    FuzzNetworkMessages::Require(reader.get_Position() <= size - 1);

    NetworkWriter writer;
    ByteArray first;
    try
    {
        first = Written(*message, writer);
    }
    catch (const System::IndexOutOfRangeException&)
    {
        // Text whose malformed bytes read as U+FFFD (three bytes each) can outgrow what a text
        // field may hold: refused on writing, as it must be.
        return 0;
    }
    FuzzNetworkMessages::Require(!writer.IsUnsendable());
    const auto again = make();
    NetworkReader back(first);
    again->Deserialize(back);
    FuzzNetworkMessages::Require(back.get_Position() == first->size());
    NetworkWriter second;
    FuzzNetworkMessages::Require(*Written(*again, second) == *first);
    return 0;
}
