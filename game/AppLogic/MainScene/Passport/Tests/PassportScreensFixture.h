#pragma once
// The passport screens on the account-screen host: their string-table texts written "«id»"
// ("«id:{0}»" where a text takes arguments), the common-table rows they read, the passport
// store filled from records, and bridge answers as the native library sends them.
#include "GameMessages.h"
#include "game/AppLogic/Tests/AccountScreenFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace PassportScreenTesting
{
std::shared_ptr<CppMsg::CppMsgPassportInfo> Record(const std::string& name, int state, bool current = false);
std::shared_ptr<CppMsg::CppMsgStrInfo> Answer(std::vector<std::string> infos);

class PassportScreenTest : public AccountScreenTesting::AccountScreenTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Replaces the store's list (announcing it, as the native library's list does).
    static void SetPassports(const std::vector<std::shared_ptr<CppMsg::CppMsgPassportInfo>>& list);
    static bool Usable(const OrvaneEngine::GameObjectRef& root, const char* button);
};
} // namespace PassportScreenTesting
