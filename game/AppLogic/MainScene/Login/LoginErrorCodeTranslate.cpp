#include "game/AppLogic/MainScene/Login/LoginErrorCodeTranslate.h"

#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/LogModule.h"

namespace AppLogic::MainScene::Login
{
std::string LoginErrorCodeTranslate::TranslateLoginErrorCode(const std::string& code)
{
    // The code is an argument, never part of the format: it comes from the server.
    LogModule::Warn("login: no text for the error code {0}", code);
    return GameContent::Config::StrDefConfig::GetStrById(kUnknownCodeTextId) + code;
}
} // namespace AppLogic::MainScene::Login
