#include "game/AppLogic/MainScene/Login/LoginErrorCodeTranslate.h"

#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/LogModule.h"

#include <charconv>

namespace AppLogic::MainScene::Login
{
namespace
{
using GameContent::Config::StrDefConfig;

// Whole decimal text only: "12x" or " 12" is no known code.
bool ParseLoginCode(const std::string& text, int& code)
{
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, code);
    return error == std::errc() && at == end && !text.empty();
}
} // namespace

std::string LoginErrorCodeTranslate::TranslateLoginErrorCode(const std::string& code)
{
    int value = 0;
    if (ParseLoginCode(code, value))
    {
        switch (value)
        {
        case 11:
            return StrDefConfig::GetStrById(10031);
        case 12:
            return StrDefConfig::GetStrById(10032);
        case 13:
            return StrDefConfig::GetStrById(10033);
        default:
            break;
        }
    }
    // The code is an argument, never part of the format: it comes from the server.
    LogModule::Warn("login: no text for the error code {0}", code);
    return StrDefConfig::GetStrById(kUnknownCodeTextId) + code;
}

std::string LoginErrorCodeTranslate::TranslateReqVeriCodeErrorCode(int code)
{
    switch (code)
    {
    case 11:
        return StrDefConfig::GetStrById(10022);
    case 12:
        return StrDefConfig::GetStrById(10023);
    case 13:
        return StrDefConfig::GetStrById(10021);
    case 14:
        return StrDefConfig::GetStrById(10016);
    default:
        LogModule::Warn("login: no text for the code-request error {0}", code);
        return StrDefConfig::GetStrById(kUnknownCodeTextId) + std::to_string(code);
    }
}
} // namespace AppLogic::MainScene::Login
