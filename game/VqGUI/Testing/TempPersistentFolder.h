#pragma once
// While alive, the application's folders (the persistent data path among them) are a scratch
// home of the test's own, named after the running test and emptied first.
#include "game/Global/Tests/GameFolderScope.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace GameWindowTesting
{
class TempPersistentFolder
{
public:
    TempPersistentFolder()
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name =
            std::string("game-window-") +
            (test != nullptr ? std::string(test->test_suite_name()) + "-" + test->name() : std::string("scratch"));
        m_Scope = std::make_unique<GameFolderScope>(GameFolderScope::ScratchHome(name));
    }
    // The persistent data path now in force.
    static std::string Path() { return Base::PahtUtils::PersistentDataPath(); }

private:
    std::unique_ptr<GameFolderScope> m_Scope;
};
} // namespace GameWindowTesting
