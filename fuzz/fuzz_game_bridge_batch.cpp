// A batch of bridge records as the behaviours' receiver walks it: lengths and ids as they come,
// payloads read as the message type registered for their id.
#include "GameMessages.h"
#include "fuzz/FuzzGameFolders.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/Global/GameLog.h"

#include <cstddef>
#include <cstdint>

namespace GameBridgeBatchFuzz
{
struct Sink
{
    int seen = 0;
    void OnStr(std::shared_ptr<CppMsg::CppMsgStrInfo>) { ++seen; }
    void OnGui(std::shared_ptr<CppMsg::CppMsgGuiEvent>) { ++seen; }
    void OnPair(std::shared_ptr<CppMsg::CppMsgKeyBytesPair>) { ++seen; }
};
} // namespace GameBridgeBatchFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace GameBridgeBatchFuzz;
    QuietGameFolders();
    if (size > 65536)
        return 0;
    SetGameLogSink([](GameLogLevel, const std::string&) {});
    static Sink sink;
    static CppInterface::CppMsgReceiver* receiver = []
    {
        auto* r = new CppInterface::CppMsgReceiver();
        r->m_MsgHandlerMgr.RegisterDelegate<CppMsg::CppMsgStrInfo>(
            6, Network::HandleMsgDelegate<CppMsg::CppMsgStrInfo>::Bind<&Sink::OnStr>(&sink));
        r->m_MsgHandlerMgr.RegisterDelegate<CppMsg::CppMsgGuiEvent>(
            2, Network::HandleMsgDelegate<CppMsg::CppMsgGuiEvent>::Bind<&Sink::OnGui>(&sink));
        r->m_MsgHandlerMgr.RegisterDelegate<CppMsg::CppMsgKeyBytesPair>(
            119, Network::HandleMsgDelegate<CppMsg::CppMsgKeyBytesPair>::Bind<&Sink::OnPair>(&sink));
        return r;
    }();
    receiver->DispatchBatch(data, static_cast<int>(size));
    return 0;
}
