#pragma once
// The passport screens on the account-screen host: their string-table texts written "«id»"
// ("«id:{0}»" where a text takes arguments), the common-table rows they read, the passport
// store filled from records, and bridge answers as the native library sends them.
#include "GameMessages.h"
#include "game/AppLogic/Tests/AccountScreenFixture.h"
#include "scripting-api/UI/InputField.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace PassportScreenTesting
{
std::shared_ptr<CppMsg::CppMsgPassportInfo> Record(const std::string& name, int state, bool current = false);
std::shared_ptr<CppMsg::CppMsgStrInfo> Answer(std::vector<std::string> infos);

// A sign-in dialog's password eye, through the dialog's press, frame and leaving: the typed text
// shown and hidden in turn and emptied for one frame, then a press left before the next frame
// whose text is not put back.
void ExpectPasswordEye(OrvaneEngine::UI::InputField& password, const std::function<void()>& press,
                       const std::function<void()>& frame, const std::function<void()>& leave);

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
