// Test programs whose tests download or film (the engine's, the script API's, the game's) run
// each test with the shell's URL connections and cameras registered, as the app has them once it
// launched; a test of the engine without them removes them itself.
#include "Classes/ShellHosts.h"
#include "Runtime/Video/CameraHost.h"
#include "Runtime/WebRequest/WebConnectionHost.h"

#include <gtest/gtest.h>

namespace ShellServicesForTests
{
namespace
{
class RegisterForEachTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        SetWebConnectionHost(&GetShellWebConnectionHost());
        SetCameraHost(&GetShellCameraHost());
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        SetCameraHost(nullptr);
        SetWebConnectionHost(nullptr);
    }
};

// Before main: the listener list owns the listener.
const bool s_Installed = []
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new RegisterForEachTest);
    return true;
}();
} // namespace
} // namespace ShellServicesForTests
