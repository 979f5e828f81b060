#pragma once
// Test helper: while alive, the application's folders are the given ones (a scratch home of
// the test's own); the folders before it come back afterwards, with the cached base paths and
// log folder forgotten both times.
#include "Platform/AppFolders/AppFolders.h"
#include "game/Base/PahtUtils.h"
#include "game/Global/LogModule.h"
#include "game/Global/PlatFormFunc.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class GameFolderScope
{
public:
    explicit GameFolderScope(const AppFolders::Folders& folders)
    {
        m_Before = AppFolders::Configured();
        AppFolders::Configure(folders);
        Forget();
        PlatFormFunc::Natives natives;
        natives.messageBox = [this](const std::string& title, const std::string& text)
        { alerts.push_back(title + ": " + text); };
        PlatFormFunc::SetNatives(natives);
    }
    ~GameFolderScope()
    {
        PlatFormFunc::SetNatives({});
        AppFolders::Restore(m_Before);
        Forget();
    }
    // A scratch home below the current documents folder: Documents and Library/Caches.
    static AppFolders::Folders ScratchHome(const std::string& name)
    {
        const std::string root = std::string(OrvaneDocumentsDir()) + "/" + name;
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root + "/Documents");
        std::filesystem::create_directories(root + "/Library/Caches");
        return AppFolders::FromDataAndStateFolders(root + "/Bundle/Data", root);
    }

    std::vector<std::string> alerts;

private:
    static void Forget()
    {
        Base::PahtUtils::ResetForTests();
        LogModule::ResetForTests();
    }
    std::optional<AppFolders::Folders> m_Before;
};
