// Application-server replies and pushes into the library's own registered handlers (key
// exchange, login, passports, QR-code and game login), as a server could send them, followed
// by a synchronous query built from the rest of the input.
//
// Input: frames [u16 id][u16 payload length][payload] back to back.
#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/AppLogic/AppManager/NetMsgRegister.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "LogicFuzzSandbox.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace LogicAppRepliesFuzz
{
// The set-up runs once, so the connection and any state the handlers keep in it carry over to
// later inputs. AppManager is given the index before AppStart2 runs.
LogicCpp::NetWorkLogic* AppConnection()
{
    static LogicCpp::NetWorkLogic* network = []
    {
        const int index = CreateNetWork(true, true, true);
        LogicCpp::Singleton<LogicCpp::AppManager>::Instance()->SetNetworkIndex(std::to_string(index));
        AppStart2();
        return LogicCpp::NetWorkLogic::GetNetwork(index);
    }();
    return network;
}

void Drain(LogicCpp::NetWorkLogic* network)
{
    static std::string block;
    // The three buffers are written one after another from offset 0, each over the last, so the
    // block must hold the largest; the sum covers that, and the 1 keeps it non-empty. With 10, 20
    // and 30 bytes waiting it is 61.
    block.resize(static_cast<size_t>(network->GetSendBufSize()) + static_cast<size_t>(GetReqBufSize()) +
                 static_cast<size_t>(network->GetSendBufSize_ConnMsg()) + 1);
    network->GetSendBuf(reinterpret_cast<unsigned char*>(block.data()));
    network->GetSendBuf_ConnMsg(reinterpret_cast<unsigned char*>(block.data()));
    GetReqFromCpp(reinterpret_cast<unsigned char*>(block.data()));
}
} // namespace LogicAppRepliesFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LogicAppRepliesFuzz;
    LogicFuzzStart();
    LogicCpp::NetWorkLogic* network = AppConnection();
    static unsigned char receive[4096];
    size_t at = 0;
    while (size - at >= 4)
    {
        const short id = static_cast<short>(data[at] | (data[at + 1] << 8));
        // Wraps to at most 4095, so a stated 5000 becomes 904 and the payload fits receive.
        const size_t length = static_cast<size_t>(data[at + 2] | (data[at + 3] << 8)) % sizeof(receive);
        at += 4;
        // at already stands past this header, so the bytes after it become the query below.
        if (length > size - at)
            break;
        memcpy(receive, data + at, length);
        network->HandleNetMsg(id, receive, static_cast<short>(sizeof(receive) - 1), static_cast<short>(length));
        at += length;
        Drain(network);
    }
    // Keeps the query's length within a short: at most 32766 bytes.
    if (at < size && size - at < 0x7FFF)
    {
        std::string query(reinterpret_cast<const char*>(data + at), size - at);
        const int answer = GetInfoReq(reinterpret_cast<unsigned char*>(query.data()), static_cast<short>(query.size()));
        // A zero or negative answer still gets a buffer of one byte.
        std::string out(static_cast<size_t>(answer > 0 ? answer : 0) + 1, '\0');
        GetInfoReturn(reinterpret_cast<unsigned char*>(out.data()));
    }
    return 0;
}
