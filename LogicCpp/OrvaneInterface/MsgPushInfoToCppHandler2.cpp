#include "LogicCpp/OrvaneInterface/MsgPushInfoToCppHandler2.h"

#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/AppLogic/AppManager/LoginInfoFile.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "MsgCommon.pb.h"

namespace LogicCpp
{

void MsgPushInfoToCppHandler2::Register()
{
    Singleton<CSharpMsgReceiver>::Instance()->RegisterOwnedHandler(CppMsgId_PushInfoToCpp2,
                                                                   std::make_unique<MsgPushInfoToCppHandler2>());
}

void MsgPushInfoToCppHandler2::Process(CppMsgKeyBytesPair* pair)
{
    if (pair == nullptr)
        return;
    const std::string& key = pair->strkey();
    if (key == "persistentDataPath")
        Singleton<AppManager>::Instance()->SetPersistentDataPath(pair->bytesvalue().c_str());
    else if (key == "logFilePath")
        Singleton<LogModule>::Instance()->SetLogFilePath(pair->bytesvalue());
    else if (key == "deskey")
    {
        Singleton<AppLoginMgr>::Instance()->ReceiveDestKey(pair->bytesvalue());
        // The cached message would otherwise keep the key piece until the next pair.
        WipeString(*pair->mutable_bytesvalue());
    }
}

} // namespace LogicCpp
