// Every test of the game library runs with the application's folders in a scratch folder of
// its own: the managed log and the file helpers write below them, and a test run must leave
// nothing in the user's state folder. A test that configures folders of its own and leaves
// others behind is named, and the run fails.
#include "Platform/AppFolders/AppFolders.h"
#include "game/Base/PahtUtils.h"
#include "game/Global/LogModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
bool SameFolders(const std::optional<AppFolders::Folders>& a, const AppFolders::Folders& b)
{
    return a && a->bundle == b.bundle && a->documents == b.documents && a->library == b.library &&
           a->caches == b.caches;
}

class GameTestFolders : public ::testing::Environment, public ::testing::EmptyTestEventListener
{
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvane-game-tests-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        m_Root = pattern;
        m_Folders = AppFolders::FromDataAndStateFolders(m_Root + "/Data", m_Root);
        AppFolders::Configure(m_Folders);
        std::filesystem::create_directories(m_Root + "/Documents");
        std::filesystem::create_directories(m_Root + "/Library/Caches");
        Base::PahtUtils::ResetForTests();
        LogModule::ResetForTests();
    }
    void TearDown() override
    {
        if (!m_Leaker.empty())
            ADD_FAILURE() << m_Leaker << " left the application's folders changed";
        AppFolders::Reset();
        std::error_code error;
        std::filesystem::remove_all(m_Root, error);
    }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        if (m_Leaker.empty() && !m_Root.empty() && !SameFolders(AppFolders::Configured(), m_Folders))
        {
            m_Leaker = std::string(test.test_suite_name()) + "." + test.name();
            AppFolders::Configure(m_Folders);
        }
    }

private:
    std::string m_Root;
    AppFolders::Folders m_Folders;
    std::string m_Leaker;
};

GameTestFolders* Install()
{
    auto* folders = new GameTestFolders;
    ::testing::AddGlobalTestEnvironment(folders);
    return folders;
}

// The environment is owned by the test framework; the listener list only borrows it.
class BorrowedListener : public ::testing::EmptyTestEventListener
{
public:
    explicit BorrowedListener(GameTestFolders* folders) : m_Folders(folders) {}
    void OnTestEnd(const ::testing::TestInfo& test) override { m_Folders->OnTestEnd(test); }

private:
    GameTestFolders* m_Folders;
};

[[maybe_unused]] const bool s_GameTestFolders = []
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new BorrowedListener(Install()));
    return true;
}();
} // namespace
