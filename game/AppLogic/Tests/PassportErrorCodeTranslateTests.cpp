// Every listed code of every operation gives its own string; anything else the unknown text
// followed by the code as received.
#include "game/AppLogic/PassportErrorCodeTranslate.h"
#include "game/GameContent/Config/StrDefConfig.h"

#include <gtest/gtest.h>

namespace
{
using AppLogic::PassportErrorCodeTranslate;
using GameContent::Config::StrDefConfig;
using Translator = std::string (*)(const std::string&);

class PassportErrorCodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StrDefConfig::ResetForTests();
        for (int id : {10013, 10068, 10069, 10089, 10096, 10097, 10098, 10099, 10111, 10117, 10118, 10121, 10122, 10123,
                       10124, 10221, 10222})
            StrDefConfig::SetStr(id, std::to_string(id) + ":");
    }
    void TearDown() override { StrDefConfig::ResetForTests(); }
};

TEST_F(PassportErrorCodeTest, ListedCodesGiveTheirTextsAndOthersTheUnknownText)
{
    struct Case
    {
        Translator translate;
        const char* code;
        const char* text;
    };
    const Case cases[] = {
        {&PassportErrorCodeTranslate::TranslatePassportLoginErrorCode, "11", "10068:"},
        {&PassportErrorCodeTranslate::TranslatePassportLoginErrorCode, "12", "10069:"},
        {&PassportErrorCodeTranslate::TranslateVeriCodeCheckErrorCode, "11", "10089:"},
        {&PassportErrorCodeTranslate::TranslateVeriCodeCheckErrorCode, "12", "10013:12"},
        {&PassportErrorCodeTranslate::TranslateReqVeriCodeErrorCode, "13", "10098:"},
        {&PassportErrorCodeTranslate::TranslateReqVeriCodeErrorCode, "14", "10099:"},
        {&PassportErrorCodeTranslate::TranslateUnbindPassportError, "11", "10111:"},
        {&PassportErrorCodeTranslate::TranslateUnbindPassportError, "012", "10013:012"},
        {&PassportErrorCodeTranslate::TranslateCheckUnBindVericodeErrorCode, "12", "10118:"},
        {&PassportErrorCodeTranslate::TranslateReqUnbindVericodeErrorCode, "11", "10121:"},
        {&PassportErrorCodeTranslate::TranslateReqUnbindVericodeErrorCode, "14", "10124:"},
        {&PassportErrorCodeTranslate::TranslateChangeDefaultPassportErrCode, "12", "10222:"},
        // Not a number: the unknown-code branch, the text kept as it came.
        {&PassportErrorCodeTranslate::TranslateReqVeriCodeErrorCode, "abc", "10013:abc"},
        {&PassportErrorCodeTranslate::TranslateReqVeriCodeErrorCode, "", "10013:"},
        {&PassportErrorCodeTranslate::TranslateReqVeriCodeErrorCode, "11 ", "10013:11 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.translate(c.code), c.text) << c.code;
}
} // namespace
