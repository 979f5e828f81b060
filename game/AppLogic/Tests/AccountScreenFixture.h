#pragma once
// The account screens on a UI host: the main scene's rig, a scratch home, the common table
// rows the screens read, string-table texts written "«id»" ("«id:{0}»" where a text takes an
// argument), a recording view of the common dialogs, the GUI events the screens send, a pinned
// wall clock and the real time the countdowns read.
#include "game/AppLogic/Testing/DialogRig.h"
#include "game/Global/Tests/GameFolderScope.h"
#include "game/VqGUI/CommonDlg/Testing/CommonDlgRecorder.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <memory>
#include <string>
#include <vector>

namespace AccountScreenTesting
{
// "ctrl/type:info,info".
struct GuiEventLog
{
    std::vector<std::string> lines;
};

class AccountScreenTest : public UITesting::UIHostTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A common-table row (number and text), replacing one of the same key.
    void SetCommon(const std::string& key, int32_t value, const std::string& text = std::string());
    // Builds the description and puts the script class (registered in the game image) on the
    // named object, which it returns.
    OrvaneEngine::GameObjectRef Window(const std::string& description, const std::string& rootName, MonoClass* klass);
    static bool ActiveSelf(const OrvaneEngine::GameObjectRef& root, const char* part);
    static std::string TextOf(const OrvaneEngine::GameObjectRef& root, const char* part);
    static void SetPhoneAccount(const std::string& phone);
    // The log's lines of one type since the test began ("0" errors, "2" warnings).
    static std::vector<std::string> LogLinesOfType(int type);

    std::unique_ptr<GameFolderScope> folders;
    std::unique_ptr<DialogRig> rig;
    CommonDlgRecorder dialogs;
    GuiEventLog events;
    float realTime = 1000.0f;

private:
    void LoadCommon();
    struct Rows;
    std::shared_ptr<Rows> m_Rows;
};
} // namespace AccountScreenTesting
