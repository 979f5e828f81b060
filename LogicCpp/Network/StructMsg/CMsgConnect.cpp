#include "LogicCpp/Network/StructMsg/CMsgConnect.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"

#include <cstring>

namespace LogicCpp
{

CMsgConnect::CMsgConnect()
{
    m_SendSize = kSize;
}

CMsgConnect::~CMsgConnect() = default;

void CMsgConnect::RegisterCSharpMsg()
{
    Singleton<CSharpMsgReceiver>::Instance()->RegisterOwnedHandler(kId, std::make_unique<CMsgConnect>());
}

void CMsgConnect::Process(CppMsgConnect* message)
{
    if (message == nullptr)
        return;
    memset(m_Buf, 0, kSize);
    WriteRecordValue(m_Buf, 0, 4, message->idaccount());
    WriteRecordValue(m_Buf, 4, 4, message->dwdata());
    m_Buf[28] = 255;
    // The client version the game server expects, as text with its terminator.
    memcpy(m_Buf + 29, "257", 4);
    m_SendSize = kSize;
    SendGameRecord(kId, this);
}

} // namespace LogicCpp
