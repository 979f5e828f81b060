/*
 * Turns a refusal code that arrives as text into the line shown to the player. The text is parsed
 * as a 32-bit number and a switch picks the text id; a few ids get the code appended in brackets,
 * so that codes sharing one text can still be told apart. Input that does not parse and codes
 * without a case leave by the same path at the end.
 */
#include "game/GameLogic/Login/TranslateLoginGameErrorCode.h"

#include "game/GameLogic/GameText.h"
#include "game/Global/LogModule.h"
#include "game/Network/StructMsg/StructMsgBase.h"

namespace GameLogic::Login
{
namespace
{
constexpr int kUnknownText = 10013;

std::string WithCode(int textId, int code)
{
    return Str(textId) + TranslateLoginGameErrorCode::kCodeOpen + std::to_string(code) +
           TranslateLoginGameErrorCode::kCodeClose;
}
} // namespace

std::string TranslateLoginGameErrorCode::TransLGErrorCode(const std::string& text)
{
    int32_t code = 0;
    if (Network::StructMsg::ParseInt32(text, code))
    {
        switch (code)
        {
        case 12:
        case 10976:
            return Str(10175);
        case 13:
            return Str(10176);
        case 14:
            return Str(10177);
        case 15:
            return Str(10178);
        case 17:
            return Str(10250);
        case 18:
            return Str(10251);
        case 19:
            return Str(10274);
        case 20:
            return Str(10275);
        case 21:
            return Str(10276);
        case 22:
            return Str(10277);
        case 10010:
        case 10020:
            // "10020" gives text 10171 followed by " (10020)".
            return WithCode(10171, code);
        case 10011:
            return Str(10172);
        case 10012:
        case 10022:
        case 10024:
        case 10025:
        case 10026:
        case 10027:
        case 10028:
            return WithCode(10173, code);
        case 10021:
            return Str(10169);
        case 10030:
        case 10031:
            return WithCode(10174, code);
        case 10991:
            return Str(10314);
        default:
            break;
        }
    }
    // Uses the given text, not the number, because a failed parse ends here too.
    LogModule::Warn("TranslateLoginGameErrorCode: no text for the code {0}", text);
    return Str(kUnknownText) + text;
}
} // namespace GameLogic::Login
