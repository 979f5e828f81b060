#include "LogicCpp/AppLogic/MainScene/MsgKeyExchangeHandler.h"

#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/AppLogic/MainScene/AppRequest.h"
#include "LogicCpp/Base/BaseFunc.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "LogicCpp/Plugin/NetCryptor/dh64.h"
#include "Login.pb.h"
#include "MsgCommon.pb.h"

namespace LogicCpp
{

namespace
{
uint64_t private_key1 = 0;

void SendConnectResult(std::initializer_list<const char*> strings)
{
    CppMsgStrInfo info;
    for (const char* text : strings)
        info.add_infos(text);
    Singleton<CSharpMsgSender>::Instance()->Send(CppMsgId_ConnectResult, &info);
}
} // namespace

uint64_t MsgKeyExchangeHandler::PrivateKeyForTests()
{
    return private_key1;
}

void MsgKeyExchangeHandler::Register()
{
    RegisterAppHandler<MsgKeyExchangeHandler>();
}

void MsgKeyExchangeHandler::Send()
{
    NetWorkLogic* network = Singleton<AppManager>::Instance()->AppNetwork();
    if (network == nullptr)
        return;
    uint64_t privateKey = 0;
    uint64_t publicKey = 0;
    if (!dh64_key_pair(&privateKey, &publicKey))
    {
        // Without a secure random value there is no agreement worth keying the ciphers with.
        Singleton<LogModule>::Instance()->Error("MsgKeyExchangeHandler::Send no random source");
        SendConnectResult({"-1", "key exchange failed"});
        return;
    }
    private_key1 = privateKey;

    AppLoginMgr* login = Singleton<AppLoginMgr>::Instance();
    MsgKeyExchangeC2S request;
    request.set_publickey(static_cast<int64_t>(publicKey));
    const int64_t now = SysTimeGetEx();
    request.set_clienttimestamp(now);
    login->SetClientTimeStamp(now);
    if (login->IsHaveLocalLoginInfo())
        request.set_phoneno(login->GetPhoneNo());
    request.set_mode(1);
    network->SendPacket(kSendId, &request, true);
}

void MsgKeyExchangeHandler::Process(MsgKeyExchangeS2C* reply)
{
    if (reply == nullptr)
        return;
    AppLoginMgr* login = Singleton<AppLoginMgr>::Instance();
    login->SetServerTimeStamp(reply->servertimestamp());

    // A server that asks for an update may send no usable public value at all; the notice must
    // still reach the user, so the error code is looked at before the key.
    const bool needUpdate = reply->has_returnvalue() && reply->returnvalue().errcode() == kErrNeedUpdate;
    const uint64_t peerPublic = static_cast<uint64_t>(reply->publickey());
    if (dh64_public_is_acceptable(peerPublic))
    {
        const uint64_t secret = dh64_secret(private_key1, peerPublic);
        Singleton<AppManager>::Instance()->InitAppNetEncryptCode(static_cast<unsigned int>(secret >> 32),
                                                                 static_cast<unsigned int>(secret));
    }
    else if (!needUpdate)
    {
        // A public value of 0, 1, p - 1 or beyond p yields a secret anyone can guess; the
        // connection fails instead of running on it.
        Singleton<LogModule>::Instance()->Error("MsgKeyExchangeHandler::Process refused public value");
        SendConnectResult({"-1", "key exchange refused"});
        return;
    }

    if (needUpdate)
    {
        SendConnectResult({"needupdate"});
        return;
    }
    if (login->IsHaveLocalLoginInfo())
    {
        Singleton<LogModule>::Instance()->LogDebug("MsgKeyExchangeHandler::Process Auto Login");
        login->SetAutoLogin(true);
        MsgAutoLoginHandler::Send(login->GetPhoneNo());
        return;
    }
    Singleton<LogModule>::Instance()->LogDebug("MsgKeyExchangeHandler::Process Not Local Login Info");
    SendConnectResult({"success"});
}

void MsgAutoLoginHandler::Send(const std::string& phone)
{
    NetWorkLogic* network = Singleton<AppManager>::Instance()->AppNetwork();
    if (network == nullptr)
        return;
    AppManager* app = Singleton<AppManager>::Instance();
    MsgAutoLoginC2S request;
    request.set_phoneno(phone);
    request.set_binversion(app->GetBinVersion());
    request.set_resversion(app->GetResVersion());
    network->SendPacket(kSendId, &request, true);
}

} // namespace LogicCpp
