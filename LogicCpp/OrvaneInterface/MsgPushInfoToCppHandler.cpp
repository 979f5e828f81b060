/*
 * Applies settings pushed from the behaviours to the library's managers. A message carries one key
 * and one value, both as text. Process looks the key up in a fixed table and calls the setter
 * stored beside it, which reaches its target through a singleton. Adding a setting therefore takes
 * one more table entry and no change to Process.
 */
#include "LogicCpp/OrvaneInterface/MsgPushInfoToCppHandler.h"

#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/AppLogic/MainScene/MsgRegisterDeviceTokenHandler.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/GameLogic/GameManager/GameManager.h"
#include "LogicCpp/Network/BufAdjustMgr.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "LogicCpp/Platform/Ios/PlatFormFunc.h"
#include "MsgCommon.pb.h"

#include <cstring>

namespace LogicCpp
{

namespace
{
using Setter = void (*)(const std::string& value);

// The setters are plain function pointers, so a lambda in the table must not capture anything. For
// isDebugBuild and isOrvaneEditor only the exact text true switches the flag on; True or 1
// switches it off.
struct KeySetting
{
    const char* key;
    Setter apply;
};

AppManager* App()
{
    return Singleton<AppManager>::Instance();
}
GameManager* Game()
{
    return Singleton<GameManager>::Instance();
}
AppLoginMgr* Login()
{
    return Singleton<AppLoginMgr>::Instance();
}

// Compared in this order; the first match acts.
const KeySetting kSettings[] = {
    {"persistentDataPath", [](const std::string& v) { App()->SetPersistentDataPath(v.c_str()); }},
    {"logFilePath", [](const std::string& v) { Singleton<LogModule>::Instance()->SetLogFilePath(v); }},
    {"isDebugBuild", [](const std::string& v) { App()->SetDebugBuilder(v == "true"); }},
    {"isOrvaneEditor", [](const std::string& v) { App()->SetOrvaneEditor(v == "true"); }},
    {"AppNetworkIndex", [](const std::string& v) { App()->SetNetworkIndex(v); }},
    {"AppRecvEncryptorIndex", [](const std::string& v) { App()->SetRecvEncryptIndex(v); }},
    {"AppSendEncryptorIndex", [](const std::string& v) { App()->SetSendEncryptIndex(v); }},
    {"GameNetworkIndex", [](const std::string& v) { Game()->SetNetworkIndex(v); }},
    {"GameRecvEncryptorIndex", [](const std::string& v) { Game()->SetRecvEncryptIndex(v); }},
    {"GameSendEncryptorIndex", [](const std::string& v) { Game()->SetSendEncryptIndex(v); }},
    {"GameUserId",
     [](const std::string& v) { Game()->SetGameUserId(static_cast<unsigned int>(ParseDecimalInt64(v))); }},
    // The pushed name is not used: the login carries the platform's device name.
    {"DeviceName",
     [](const std::string&) { Login()->SetDeviceName(Singleton<PlatFormFunc>::Instance()->GetDeviceName()); }},
    {"DeviceToken",
     [](const std::string& v)
     {
         // This setter does not store the token: one pushed while there is no local login info is
         // dropped here.
         if (Login()->IsHaveLocalLoginInfo())
             MsgRegisterDeviceTokenHandler::Send(v.c_str());
     }},
    {"BinVersion", [](const std::string& v) { App()->SetBinVerson(v); }},
    {"ResVersion", [](const std::string& v) { App()->SetResVersion(v); }},
    {"deviceModel", [](const std::string& v) { Login()->SetDeviceModel(v); }},
    {"operatingSystem", [](const std::string& v) { Login()->SetDeviceOS(v); }},
    {"gamenetbufadjust", [](const std::string& v) { Singleton<BufAdjustMgr>::Instance()->ParseInfo(v); }},
};
} // namespace

// The receiver's table takes ownership of the new handler. It is registered for
// CppMsgId_PushInfoToCpp alone, not for CppMsgId_PushInfoToCpp2.
void MsgPushInfoToCppHandler::Register()
{
    Singleton<CSharpMsgReceiver>::Instance()->RegisterOwnedHandler(CppMsgId_PushInfoToCpp,
                                                                   std::make_unique<MsgPushInfoToCppHandler>());
}

void MsgPushInfoToCppHandler::Process(CppMsgKeyValuePair* pair)
{
    if (pair == nullptr)
        return;
    for (const KeySetting& setting : kSettings)
    {
        // Keys match exactly, case included, so GameNetBufAdjust would not find gamenetbufadjust.
        // A key without an entry falls out of the loop and is ignored without a log line.
        if (pair->strkey() == setting.key)
        {
            setting.apply(pair->strvalue());
            return;
        }
    }
}

} // namespace LogicCpp
