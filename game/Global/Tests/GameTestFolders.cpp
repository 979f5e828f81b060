// Every test of the game library runs with the application's folders in a scratch folder of
// its own: the managed log and the file helpers write below them, and a test run must leave
// nothing in the user's state folder.
#include "Platform/AppFolders/AppFolders.h"
#include "game/Base/PahtUtils.h"
#include "game/Global/LogModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
class GameTestFolders : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvane-game-tests-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        m_Root = pattern;
        AppFolders::Configure(AppFolders::FromDataAndStateFolders(m_Root + "/Data", m_Root));
        std::filesystem::create_directories(m_Root + "/Documents");
        std::filesystem::create_directories(m_Root + "/Library/Caches");
        Base::PahtUtils::ResetForTests();
        LogModule::ResetForTests();
    }
    void TearDown() override
    {
        AppFolders::Reset();
        std::error_code error;
        std::filesystem::remove_all(m_Root, error);
    }

private:
    std::string m_Root;
};

[[maybe_unused]] ::testing::Environment* const s_GameTestFolders =
    ::testing::AddGlobalTestEnvironment(new GameTestFolders);
} // namespace
