#include "game/AppLogic/MainScene/QRCodeLogin/TranslateErrorCode.h"

#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/LogModule.h"

#include <charconv>

namespace AppLogic::MainScene::QRCodeLogin
{
namespace
{
struct CodeText
{
    int code;
    int textId;
};

// The two answers number their codes differently: the same text sits under other codes.
constexpr CodeText kScanTexts[] = {{12, 10233}, {13, 10234}, {14, 10235}, {15, 10236},
                                   {16, 10246}, {17, 10272}, {18, 10273}};
constexpr CodeText kConfirmTexts[] = {{11, 10242}, {12, 10243}, {14, 10233}, {15, 10234},
                                      {16, 10246}, {18, 10272}, {19, 10273}};

template<size_t N>
std::string Translate(const CodeText (&table)[N], const std::string& code, const char* answer)
{
    int value = 0;
    const char* end = code.data() + code.size();
    const auto [at, error] = std::from_chars(code.data(), end, value);
    if (!code.empty() && error == std::errc() && at == end)
    {
        for (const CodeText& row : table)
            if (row.code == value)
                return GameContent::Config::StrDefConfig::GetStrById(row.textId);
    }
    // The code is an argument, never part of the format: it comes from the server.
    LogModule::Warn("QR-code login: no text for the {0} error code {1}", answer, code);
    return GameContent::Config::StrDefConfig::GetStrById(TranslateErrorCode::kUnknownCodeTextId) + code;
}
} // namespace

std::string TranslateErrorCode::TranslateQrCodeLoginErrCode(const std::string& code)
{
    return Translate(kScanTexts, code, "scan");
}

std::string TranslateErrorCode::TranslateQrCodeConfirmErrCode(const std::string& code)
{
    return Translate(kConfirmTexts, code, "confirmation");
}
} // namespace AppLogic::MainScene::QRCodeLogin
