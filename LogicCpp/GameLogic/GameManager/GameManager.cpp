#include "LogicCpp/GameLogic/GameManager/GameManager.h"

#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/AppLogic/AppManager/NetMsgRegister.h"
#include "LogicCpp/Network/NetWorkLogic.h"

namespace LogicCpp
{

void GameManager::SetNetworkIndex(const std::string& text)
{
    m_NetworkIndex = ParseDecimalInt(text);
    NetMsgRegister::RegisterGameMsg();
}

void GameManager::SetSendEncryptIndex(const std::string& text)
{
    m_SendEncryptIndex = ParseDecimalInt(text);
}

void GameManager::SetRecvEncryptIndex(const std::string& text)
{
    m_RecvEncryptIndex = ParseDecimalInt(text);
}

NetWorkLogic* GameManager::GameNetwork() const
{
    return NetWorkLogic::GetNetwork(m_NetworkIndex);
}

} // namespace LogicCpp
