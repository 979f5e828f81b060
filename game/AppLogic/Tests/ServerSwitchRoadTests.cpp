// The server switch's file on the road: written with a simulated application server's port,
// it is where the connect dialog's next connect goes.
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/GUIConnectServer.h"
#include "game/Global/Singleton.h"
#include "game/Network/Tests/RoadFixture.h"
#include "game/VqGUI/CommonDlg/DebugTools.h"

#include <gtest/gtest.h>

#include <string>

namespace RoadTesting
{
namespace
{
class ServerSwitchRoadTest : public RoadTest
{
};

TEST_F(ServerSwitchRoadTest, TheConnectDialogsNextConnectGoesWhereTheSwitchPointed)
{
    Singleton<AppLogic::AppManager>::Instance()->SetIsDebug(true);
    ASSERT_TRUE(
        VqGUI::CommonDlg::OkCancel_ChangeServer::WriteServerFile("127.0.0.1", std::to_string(Face().Port()), true));
    // A dialog that has read nothing yet reads the file at its connect.
    Rig().Dialog().SetTessalyServerIp("");
    Rig().Dialog().SetTessalyServerPort(0);
    Rig().Dialog().DoConnect();
    ASSERT_TRUE(RunUntil([&] { return !Rig().Connecting(); }));
    EXPECT_TRUE(Net().IsConnected());
    EXPECT_EQ(Rig().Dialog().TessalyServerPort(), Face().Port());
    EXPECT_TRUE(RunUntil([&] { return !Face().Received().empty(); })) << "the server heard the client";
}
} // namespace
} // namespace RoadTesting
