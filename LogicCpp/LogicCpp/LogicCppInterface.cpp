#include "LogicCpp/LogicCpp/LogicCppInterface.h"

#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/AppLogic/AppManager/CppInfoGetter.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"
#include "LogicCpp/Plugin/NetCryptor/EncryptorTable.h"

using LogicCpp::AppManager;
using LogicCpp::CSharpMsgReceiver;
using LogicCpp::CSharpMsgSender;
using LogicCpp::EncryptorTable;
using LogicCpp::NetWorkLogic;
using LogicCpp::Singleton;

void AppStart(void)
{
    Singleton<AppManager>::Instance()->AppStart();
}

void AppStart2(void)
{
    Singleton<AppManager>::Instance()->AppStart2();
}

void OnConnectToAppServer(void)
{
    Singleton<AppManager>::Instance()->OnConnectToAppServer();
}

void Update(float deltaTime)
{
    Singleton<AppManager>::Instance()->Update(deltaTime);
}

void AppPause(void)
{
    Singleton<AppManager>::Instance()->OnAppPause();
}

void AppDestory(void)
{
    Singleton<AppManager>::Instance()->OnAppDestory();
}

void SendReqToCpp(short id, unsigned char* data, short length)
{
    Singleton<CSharpMsgReceiver>::Instance()->HandleMsg(id, data, length);
}

int GetReqBufSize(void)
{
    return Singleton<CSharpMsgSender>::Instance()->GetReqBufSize();
}

void GetReqFromCpp(unsigned char* buffer)
{
    Singleton<CSharpMsgSender>::Instance()->GetReqFromCpp(buffer);
}

int CreateNetWork(bool unused, bool sign, bool keep)
{
    return NetWorkLogic::CreateNetwork(unused, sign, keep);
}

int GetSendNetMsgSize(int index)
{
    NetWorkLogic* network = NetWorkLogic::GetNetwork(index);
    return network != nullptr ? network->GetSendBufSize() : 0;
}

void GetSendNetBuf(int index, unsigned char* buffer)
{
    if (NetWorkLogic* network = NetWorkLogic::GetNetwork(index))
        network->GetSendBuf(buffer);
}

int GetSendNetMsgSize_ConnMsg(int index)
{
    NetWorkLogic* network = NetWorkLogic::GetNetwork(index);
    return network != nullptr ? network->GetSendBufSize_ConnMsg() : 0;
}

void GetSendNetBuf_ConnMsg(int index, unsigned char* buffer)
{
    if (NetWorkLogic* network = NetWorkLogic::GetNetwork(index))
        network->GetSendBuf_ConnMsg(buffer);
}

bool HadRegNetMsgHandler(int index, short id)
{
    NetWorkLogic* network = NetWorkLogic::GetNetwork(index);
    return network != nullptr && network->HadRegNetMsgHandler(id);
}

void HandleNetMsg(int index, short id, unsigned char* data, short bufferLength, short payloadLength)
{
    if (NetWorkLogic* network = NetWorkLogic::GetNetwork(index))
        network->HandleNetMsg(id, data, bufferLength, payloadLength);
}

int BackupNetMsg(int index)
{
    NetWorkLogic* network = NetWorkLogic::GetNetwork(index);
    return network != nullptr ? network->BackupNetMsg() : 0;
}

void SendBackupNetMsg(int index)
{
    if (NetWorkLogic* network = NetWorkLogic::GetNetwork(index))
        network->SendBackupNetMsg();
}

void ClearBackupNetMsg(int index)
{
    if (NetWorkLogic* network = NetWorkLogic::GetNetwork(index))
        network->ClearBackUp();
}

void SendArrayData(int index, short id, unsigned char* data, short length)
{
    if (NetWorkLogic* network = NetWorkLogic::GetNetwork(index))
        network->SendArrayData(id, data, length);
}

int GetEncryptorIndex(void)
{
    return Singleton<EncryptorTable>::Instance()->GetEncryptorIndex();
}

int CreateEncryptor(int index, unsigned int code1, unsigned int code2)
{
    return Singleton<EncryptorTable>::Instance()->CreateEncryptor(index, code1, code2);
}

void ReleaseEncryptor(int index)
{
    Singleton<EncryptorTable>::Instance()->ReleaseEncryptor(index);
}

void Encrypt(int index, unsigned char* data, int length)
{
    Singleton<EncryptorTable>::Instance()->Encrypt(index, data, length);
}

void Decrypt(int index, unsigned char* data, int length)
{
    Singleton<EncryptorTable>::Instance()->Decrypt(index, data, length);
}

void ChangeEncryptorCode(int index, unsigned int code)
{
    Singleton<EncryptorTable>::Instance()->ChangeEncryptorCode(index, code);
}

int GetInfoReq(unsigned char* request, short length)
{
    return LogicCpp::Singleton<LogicCpp::CppInfoGetter>::Instance()->GetInfoReq(request, length);
}

void GetInfoReturn(unsigned char* buffer)
{
    LogicCpp::Singleton<LogicCpp::CppInfoGetter>::Instance()->GetInfoReturn(buffer);
}
