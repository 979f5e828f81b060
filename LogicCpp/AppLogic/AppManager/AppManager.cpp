#include "LogicCpp/AppLogic/AppManager/AppManager.h"

#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/AppLogic/AppManager/CppMsgRegister.h"
#include "LogicCpp/AppLogic/AppManager/NetMsgRegister.h"
#include "LogicCpp/AppLogic/AppManager/PassportMgr.h"
#include "LogicCpp/AppLogic/MainScene/GuiEventDeliver.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"
#include "LogicCpp/Platform/Ios/PlatFormDiff.h"
#include "LogicCpp/Plugin/NetCryptor/EncryptorTable.h"

#include <cctype>

namespace LogicCpp
{

long long ParseDecimalInt64(const std::string& text)
{
    // atoll's rules without its undefined overflow: leading white space, a sign, digits.
    size_t at = 0;
    while (at < text.size() && isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    unsigned long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = value * 10u + static_cast<unsigned>(text[at] - '0');
    return static_cast<long long>(negative ? 0u - value : value);
}

int ParseDecimalInt(const std::string& text)
{
    return static_cast<int>(static_cast<unsigned int>(ParseDecimalInt64(text)));
}

void AppManager::AppStart()
{
    PlatFormDiff::TimeGet();
    ClearWhenDestory();
    CppMsgRegister::Register();
}

void AppManager::AppStart2()
{
    ClearWhenDestory2();
    NetMsgRegister::RegisterAppMsg();
    Singleton<AppLoginMgr>::Instance()->Init();
}

void AppManager::OnConnectToAppServer()
{
    NetMsgRegister::OnAppConnected();
}

void AppManager::OnAppDestory()
{
    ClearWhenDestory();
    ClearWhenDestory2();
}

void AppManager::ClearWhenDestory()
{
    Singleton<CSharpMsgSender>::Instance()->Clear();
    Singleton<CSharpMsgReceiver>::Instance()->Clear();
    GuiEventDeliver::Instance()->Clear();
}

void AppManager::ClearWhenDestory2()
{
    if (NetWorkLogic* network = AppNetwork())
        network->Clear();
    Singleton<PassportMgr>::Instance()->ClearInfo();
}

NetWorkLogic* AppManager::AppNetwork() const
{
    return NetWorkLogic::GetNetwork(m_NetworkIndex);
}

void AppManager::SetNetworkIndex(const std::string& text)
{
    m_NetworkIndex = ParseDecimalInt(text);
}

void AppManager::SetSendEncryptIndex(const std::string& text)
{
    m_SendEncryptIndex = ParseDecimalInt(text);
}

void AppManager::SetRecvEncryptIndex(const std::string& text)
{
    m_RecvEncryptIndex = ParseDecimalInt(text);
}

void AppManager::InitAppNetEncryptCode(unsigned int high, unsigned int low)
{
    EncryptorTable* ciphers = Singleton<EncryptorTable>::Instance();
    m_SendEncryptIndex = ciphers->CreateEncryptor(m_SendEncryptIndex, high, low);
    m_RecvEncryptIndex = ciphers->CreateEncryptor(m_RecvEncryptIndex, high, low);
}

} // namespace LogicCpp
