// The texts of the server's login and code-request error codes. Codes the screens know have
// their own texts; any other shows the unknown-error text followed by the code, and the code is
// logged so it can be looked up.
#pragma once

#include <string>

namespace AppLogic::MainScene::Login
{
class LoginErrorCodeTranslate
{
public:
    LoginErrorCodeTranslate() = delete;

    // The code as the server sent it, in decimal.
    static std::string TranslateLoginErrorCode(const std::string& code);
    static std::string TranslateReqVeriCodeErrorCode(int code);

    static constexpr int kUnknownCodeTextId = 10013;
};
} // namespace AppLogic::MainScene::Login
