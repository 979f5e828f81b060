// Fuzzes a connection's receive loop: one packet into HandleReader, with handlers for ids 32
// (a text), 33 (packed integers to the end), 34 (a byte array), 35 (nothing read) and 14 (the
// client's script table check). The first byte picks the received size the transport reports:
// the packet's own, -1, far above the buffer, or below it by the second byte. No read may pass
// the packet's end, and a frame that would is refused with a logged error.
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/TransportCalls.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ConnectionReceiveFuzz
{
namespace
{
// The transport answers nothing: the loop never reaches it.
class SilentTransport : public OrvaneEngine::Networking::TransportCalls
{
public:
    void Init() override {}
};

bool QuietLog(LogType, const char*, va_list)
{
    return true;
}

struct Readers
{
    void Text(OrvaneEngine::Networking::NetworkMessage& m)
    {
        m.ReadMessage<OrvaneEngine::Networking::NetworkSystem::StringMessage>();
    }
    void Packed(OrvaneEngine::Networking::NetworkMessage& m)
    {
        while (m.reader->Remaining() > 0)
            m.reader->ReadPackedUInt32();
    }
    void Array(OrvaneEngine::Networking::NetworkMessage& m) { m.reader->ReadBytesAndSize(); }
    void Nothing(OrvaneEngine::Networking::NetworkMessage&) {}
};
} // namespace
} // namespace ConnectionReceiveFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace OrvaneEngine::Networking;
    using namespace ConnectionReceiveFuzz;
    if (size < 2)
        return 0;
    static SilentTransport transport;
    SetTransportCalls(&transport);
    SetLogEntryHandler(&QuietLog);
    {
        auto connection = std::make_shared<NetworkConnection>();
        connection->connectionId = 1;
        NetworkClient client(connection);
        Readers readers;
        client.RegisterHandler(32, NetworkMessageDelegate::Bind<&Readers::Text>(&readers, "Text"));
        client.RegisterHandler(33, NetworkMessageDelegate::Bind<&Readers::Packed>(&readers, "Packed"));
        client.RegisterHandler(34, NetworkMessageDelegate::Bind<&Readers::Array>(&readers, "Array"));
        client.RegisterHandler(35, NetworkMessageDelegate::Bind<&Readers::Nothing>(&readers, "Nothing"));
        const ByteArray packet = std::make_shared<std::vector<uint8_t>>(data + 2, data + size);
        const int length = static_cast<int>(packet->size());
        int reported = length;
        switch (data[0] & 3)
        {
        case 1:
            reported = -1;
            break;
        case 2:
            reported = length + 70000;
            break;
        case 3:
            reported = length - data[1];
            break;
        default:
            break;
        }
        NetworkReader reader(packet);
        connection->HandleReader(reader, reported, data[1] & 1);
        client.Shutdown();
    }
    SetLogEntryHandler(nullptr);
    SetTransportCalls(nullptr);
    return 0;
}
