// The texts of the error codes the application server answers to a scanned code and to its
// confirmation. A code without an entry (or a text that is no whole decimal number) becomes
// string 10013 followed by the code text, with a warning.
#pragma once

#include <string>

namespace AppLogic::MainScene::QRCodeLogin
{
class TranslateErrorCode
{
public:
    static constexpr int kUnknownCodeTextId = 10013;
    static std::string TranslateQrCodeLoginErrCode(const std::string& code);
    static std::string TranslateQrCodeConfirmErrCode(const std::string& code);
};
} // namespace AppLogic::MainScene::QRCodeLogin
