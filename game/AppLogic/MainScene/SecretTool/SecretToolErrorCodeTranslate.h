// The texts of the lock server's refusals: each code of the four lock answers becomes a string
// of the table, some with the lock kind's waiting interval in whole minutes. A code the table
// does not know is logged and shown with the general failure text and its number.
#pragma once

#include <string>

namespace AppLogic::MainScene::SecretTool
{
class SecretToolErrorCodeTranslate
{
public:
    SecretToolErrorCodeTranslate() = delete;

    static std::string TranslateLockGameErrorCode(int code);
    static std::string TranslateUnLockGameErrorCode(int code);
    static std::string TranslateLockLogonLockErrorcode(int code);
    static std::string TranslateUnLockLogonLockErrorcode(int code);

    static constexpr int kUnknownCodeTextId = 10013;
};
} // namespace AppLogic::MainScene::SecretTool
