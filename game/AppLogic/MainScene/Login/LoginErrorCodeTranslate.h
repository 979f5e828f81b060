// The text a login error code shows. Codes the login screens know get their own texts with
// those screens; any other code shows the unknown-error text followed by the code exactly as
// received, and the code is logged so it can be looked up.
#pragma once

#include <string>

namespace AppLogic::MainScene::Login
{
class LoginErrorCodeTranslate
{
public:
    LoginErrorCodeTranslate() = delete;

    static std::string TranslateLoginErrorCode(const std::string& code);

    static constexpr int kUnknownCodeTextId = 10013;
};
} // namespace AppLogic::MainScene::Login
