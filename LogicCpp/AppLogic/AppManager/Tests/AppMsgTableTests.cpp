#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/AppLogic/AppManager/AppMsgTable.h"
#include "LogicCpp/AppLogic/AppManager/NetMsgRegister.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "LogicCpp/Tests/LogicTestFixture.h"

#include <set>
#include <string>

namespace LogicCpp
{

using AppMsgTableTest = LogicTest;

TEST_F(AppMsgTableTest, EveryRowHasItsOwnReplyId)
{
    size_t count = 0;
    const AppMsgRow* rows = AppMsgRows(count);
    ASSERT_EQ(count, 23u);
    std::set<short> ids;
    std::set<std::string> names;
    for (size_t i = 0; i < count; ++i)
    {
        names.insert(rows[i].handlerClass);
        if (rows[i].id < 0)
        {
            EXPECT_EQ(rows[i].registerFn, nullptr) << rows[i].handlerClass;
            continue;
        }
        // Application-server ids stay at or below 1000.
        EXPECT_LE(rows[i].id, 1000);
        EXPECT_TRUE(ids.insert(rows[i].id).second) << rows[i].id;
    }
    EXPECT_EQ(names.size(), count);
}

TEST_F(AppMsgTableTest, RowsRegisterOnTheApplicationConnectionOnly)
{
    NetMsgRegister::RegisterAppMsg(); // no connection: nothing, after the lookup's error line
    int index = CreateNetWork(true, true, true);
    Singleton<AppManager>::Instance()->SetNetworkIndex(std::to_string(index));
    NetMsgRegister::RegisterAppMsg();
    NetWorkLogic* network = NetWorkLogic::GetNetwork(index);
    size_t count = 0;
    const AppMsgRow* rows = AppMsgRows(count);
    for (size_t i = 0; i < count; ++i)
    {
        if (rows[i].registerFn != nullptr)
        {
            EXPECT_EQ(network->Handlers().HandlerCount(rows[i].id), 1u) << rows[i].handlerClass;
        }
    }
    // The second start clears the connection first, so a restart leaves one handler per id.
    AppStart2();
    for (size_t i = 0; i < count; ++i)
    {
        if (rows[i].registerFn != nullptr)
        {
            EXPECT_EQ(network->Handlers().HandlerCount(rows[i].id), 1u) << rows[i].handlerClass;
        }
    }
}

} // namespace LogicCpp
