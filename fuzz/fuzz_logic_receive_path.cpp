// The receive path of a connection: patch rules, then a ciphered stream of frames read the way
// the network client reads it, each frame handed through the patcher to the handler table
// (game-server records and an application-server reply).
//
// Input: u16 little-endian length of the rule text, the rule text, then the stream.
#include "LogicCpp/Network/BufAdjustMgr.h"
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "LogicCpp/Network/StructMsgBase.h"
#include "LogicCpp/Plugin/NetCryptor/NetCryptor.h"
#include "LogicFuzzSandbox.h"
#include "Login.pb.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace LogicReceivePathFuzz
{
class Record : public LogicCpp::StructMsgBase
{
};

class RecordHandler : public LogicCpp::MsgHandlerTemplate<Record>
{
public:
    void Process(Record* record) override
    {
        if (record != nullptr && (record->GetSize_Receive() < 0 || record->GetSize_Receive() > kBufSize))
            __builtin_trap();
    }
    static constexpr int kBufSize = LogicCpp::StructMsgBase::kBufSize;
};

class ReplyHandler : public LogicCpp::MsgHandlerTemplate<MsgReqHandLoginVeriCodeS2C>
{
public:
    void Process(MsgReqHandLoginVeriCodeS2C* reply) override
    {
        if (reply != nullptr)
            sink += reply->returnvalue().desc().size();
    }
    size_t sink = 0;
};

LogicCpp::NetWorkLogic* Connection()
{
    static LogicCpp::NetWorkLogic* network = []
    {
        int index = LogicCpp::NetWorkLogic::CreateNetwork(true, false, false);
        LogicCpp::NetWorkLogic* made = LogicCpp::NetWorkLogic::GetNetwork(index);
        static RecordHandler records;
        static ReplyHandler reply;
        for (short id : {1004, 1006, 1009, 2036, 1102})
            made->RegisterHandler(id, &records);
        made->RegisterHandler(12, &reply);
        return made;
    }();
    return network;
}
} // namespace LogicReceivePathFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LogicReceivePathFuzz;
    LogicFuzzStart();
    if (size < 2)
        return 0;
    const size_t ruleLength = std::min<size_t>(data[0] | (data[1] << 8), size - 2);
    LogicCpp::Singleton<LogicCpp::BufAdjustMgr>::Instance()->ParseInfo(
        std::string(reinterpret_cast<const char*>(data + 2), ruleLength));
    std::vector<unsigned char> stream(data + 2 + ruleLength, data + size);

    LogicCpp::IEncryptor* cipher = LogicCpp::CreateDefaultCryptor();
    cipher->Decrypt(stream.data(), static_cast<int>(stream.size()));
    cipher->Release();

    // The client's receive array: its capacity is what the patcher may use.
    static unsigned char receive[2048];
    LogicCpp::NetWorkLogic* network = Connection();
    size_t at = 0;
    while (stream.size() - at >= 4)
    {
        const short length = static_cast<short>(stream[at] | (stream[at + 1] << 8));
        const short id = static_cast<short>(stream[at + 2] | (stream[at + 3] << 8));
        if (length < 4 || static_cast<size_t>(length) > stream.size() - at)
            break;
        const short payload = static_cast<short>(length - 4);
        const short capacity = static_cast<short>(payload + (id & 0xFF)); // some room for inserts
        if (capacity > static_cast<short>(sizeof(receive)))
            break;
        memcpy(receive, stream.data() + at + 4, static_cast<size_t>(payload));
        if (network->HadRegNetMsgHandler(id))
            network->HandleNetMsg(id, receive, capacity, payload);
        at += static_cast<size_t>(length);
    }
    return 0;
}
