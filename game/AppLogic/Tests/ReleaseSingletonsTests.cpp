#include "game/AppLogic/ReleaseSingletons.h"

#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/CppInterface/CppGuiEventHandler.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/GameContents.h"
#include "game/Global/Singleton.h"
#include "game/Network/NetWorkLogic.h"

#include <gtest/gtest.h>

#include <memory>

namespace ReleaseSingletonsTests
{
// Every manager is alive and tied to the others as in a running application: the passport store's
// delegates sit in the bridge's receiver, the application and game managers hold connections. The
// release runs their destructors in order (under the address sanitizer a destructor reaching a
// holder already gone would be reported) and leaves every holder empty; a later Get starts anew.
TEST(ReleaseGameSingletons, ReleasesEveryManagerAndTheBridgeAfterThem)
{
    VqSingleton<CppInterface::CppMsgReceiver>::CreateInstance();
    VqSingleton<CppInterface::CppMsgSender>::CreateInstance();
    VqSingleton<CppInterface::CppGuiEventHandler>::CreateInstance();
    Singleton<AppLogic::PassportInfoMgr>::Get()->Init();
    Singleton<AppLogic::AppManager>::Get()->AdoptAppNetworkForTests(
        std::make_unique<Network::NetWorkLogic>(false, true, false));
    Singleton<GameLogic::GameManager>::Get()->AdoptGameNetworkForTests(
        std::make_unique<Network::NetWorkLogic>(false, false, false));
    ASSERT_NE(Singleton<GameContents>::Get(), nullptr);

    AppLogic::ReleaseGameSingletons();

    EXPECT_EQ(Singleton<AppLogic::PassportInfoMgr>::InstanceIfExists(), nullptr);
    EXPECT_EQ(Singleton<AppLogic::AppManager>::InstanceIfExists(), nullptr);
    EXPECT_EQ(Singleton<GameLogic::GameManager>::InstanceIfExists(), nullptr);
    EXPECT_EQ(Singleton<GameContents>::InstanceIfExists(), nullptr);
    EXPECT_EQ(VqSingleton<CppInterface::CppMsgReceiver>::InstanceIfExists(), nullptr);
    EXPECT_EQ(VqSingleton<CppInterface::CppMsgSender>::InstanceIfExists(), nullptr);
    EXPECT_EQ(VqSingleton<CppInterface::CppGuiEventHandler>::InstanceIfExists(), nullptr);

    // The next start finds fresh managers: the store registers again with a new receiver.
    Singleton<AppLogic::PassportInfoMgr>::Get()->Init();
    EXPECT_NE(VqSingleton<CppInterface::CppMsgReceiver>::InstanceIfExists(), nullptr);
    AppLogic::ReleaseGameSingletons();
}
} // namespace ReleaseSingletonsTests
