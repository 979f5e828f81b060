#include "LogicCpp/AppLogic/MainScene/MsgLoginGameHandler.h"

#include "LogicCpp/AppLogic/AppManager/PassportMgr.h"
#include "LogicCpp/AppLogic/MainScene/AppRequest.h"
#include "LogicCpp/AppLogic/MainScene/GameLoginScene.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "MsgLoginGame.pb.h"

namespace LogicCpp
{

GameLoginCheckSettings& GetGameLoginCheckSettings()
{
    return *Singleton<GameLoginCheckSettings>::Instance();
}

uint32_t GameLoginCheckValue(uint32_t v, uint32_t w)
{
    const GameLoginCheckSettings& settings = GetGameLoginCheckSettings();
    auto rotl = [](uint32_t x, int n)
    {
        n &= 31;
        return n == 0 ? x : (x << n) | (x >> (32 - n));
    };
    return (v ^ (rotl(v, settings.rotateFirst) + rotl(w, settings.rotateSecond))) ^ settings.constant;
}

void MsgLoginGameHandler::Register()
{
    RegisterAppHandler<MsgLoginGameHandler>();
}

void MsgLoginGameHandler::Send(const std::string& gameServer, int token)
{
    const std::string passport = Singleton<PassportMgr>::Instance()->GetCurrPassport();
    if (passport.empty())
    {
        Singleton<LogModule>::Instance()->Error("MsgLoginGameHandler::Send, not bind any passport");
        return;
    }
    MsgHarlLoginGameRequestC2S request;
    request.set_passportname(passport);
    request.set_servername(gameServer);
    request.set_sectoken(static_cast<uint32_t>(token));
    SendAppRequest(kSendId, request);
}

void MsgLoginGameHandler::Process(MsgHarlLoginGameRequestS2C* answer)
{
    if (answer != nullptr && GameLoginScene::m_pInstant != nullptr)
        GameLoginScene::m_pInstant->HandleLoginResultMsg(answer);
}

} // namespace LogicCpp
