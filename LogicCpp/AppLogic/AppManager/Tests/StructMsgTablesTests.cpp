#include "LogicCpp/AppLogic/AppManager/StructMsgTables.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/GameLogic/GameManager/GameManager.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/Tests/LogicTestFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace LogicCpp
{

namespace
{
using StructMsgTablesTest = LogicTest;

// Typed in from the registration tables, in their order.
const std::vector<std::pair<short, std::string>> kExpectedGameRows = {
    {1012, "MsgGameTickHandler"},
    {1010, "CMsgActionHandler"},
    {1019, "CMsgFriendHandler"},
    {1128, "CMsgMessageListHandler"},
    {1015, "CMsgNameHandler"},
    {2059, "CMsgPartnerHandler"},
    {2038, "CMsgSchoolMemberHandler"},
    {1107, "CMsgSyndicateHandler"},
    {1106, "CMsgSyndicateAttributeInfoHandler"},
    {1112, "CMsgSynMemberInfoHandler"},
    {2056, "CMsgSynProfferAttribHandler"},
    {1004, "CMsgTalkHandler"},
    {1006, "CMsgUserInfoHandler"},
    {1008, "CMsgItemInfoHandler"},
    {1009, "CMsgItemHandler"},
    {2036, "CMsgDataArrayHandler"},
    {2037, "CMsgTavrelAttribHandler"},
    {1053, "CMsgResumePlayerHandler"},
    {1017, "CMsgUserAttribHandler"},
    {1102, "CMsgPackageHandler"},
    {2045, "CMsgItemAttribHandler"},
    {1123, "CMsgServerInfoHandler"},
    {1117, "CMsgTvrPackageHandler"},
    {1014, "CMsgPlayerHandler"},
    {2051, "CMsgFamilyHandler"},
    {2053, "CMsgFamilyAttrInfoHandler"},
    {1032, "CMsgAction2Handler"},
    {1108, "CMsgItemInfoExHandler"},
    {1040, "CMsgOfficialTvrHandler"},
};
const std::vector<std::pair<short, std::string>> kExpectedBridgeRows = {
    {1010, "CMsgAction"},    {1052, "CMsgConnect"},       {1015, "CMsgName"},       {2059, "CMsgQueryBuiFriend"},
    {1107, "CMsgSyndicate"}, {1112, "CMsgSynMemberInfo"}, {1004, "CMsgTalk"},       {1008, "CMsgItemInfo"},
    {1009, "CMsgItem"},      {1102, "CMsgPackage"},       {1123, "CMsgServerInfo"}, {1066, "CMsgRoleSelect"},
    {1041, "CMsgQueryInfo"}, {1117, "CMsgTvrPackage"},    {2051, "CMsgFamily"},     {2036, "CMsgDataArray"},
    {1032, "CMsgAction2"},   {1040, "CMsgOfficialTvr"},
};
} // namespace

TEST_F(StructMsgTablesTest, RowsFollowTheRegistrationOrder)
{
    size_t count = 0;
    const GameRecordRow* game = GameRecordRows(count);
    ASSERT_EQ(count, kExpectedGameRows.size());
    for (size_t i = 0; i < count; ++i)
    {
        EXPECT_EQ(game[i].id, kExpectedGameRows[i].first) << "game row " << i;
        EXPECT_EQ(game[i].handlerClass, kExpectedGameRows[i].second) << "game row " << i;
    }
    const BridgeRequestRow* bridge = BridgeRequestRows(count);
    ASSERT_EQ(count, kExpectedBridgeRows.size());
    for (size_t i = 0; i < count; ++i)
    {
        EXPECT_EQ(bridge[i].id, kExpectedBridgeRows[i].first) << "bridge row " << i;
        EXPECT_EQ(bridge[i].structClass, kExpectedBridgeRows[i].second) << "bridge row " << i;
    }
}

TEST_F(StructMsgTablesTest, EveryRowIsRegisteredOnceAndAgainAfterASecondPush)
{
    AppStart();
    CSharpMsgReceiver* receiver = Singleton<CSharpMsgReceiver>::Instance();
    for (short id : {2, 4, 8})
        EXPECT_EQ(receiver->HandlerCount(id), 1u) << id;
    for (const auto& [id, name] : kExpectedBridgeRows)
        EXPECT_EQ(receiver->HandlerCount(id), 1u) << name;

    const int game = CreateNetWork(true, false, false);
    NetWorkLogic* network = NetWorkLogic::GetNetwork(game);
    for (int push = 0; push < 2; ++push)
    {
        Singleton<GameManager>::Instance()->SetNetworkIndex(std::to_string(game));
        for (const auto& [id, name] : kExpectedGameRows)
            EXPECT_EQ(network->Handlers().HandlerCount(id), 1u) << name << " push " << push;
    }
    // A new game connection gets its own handlers when its index is pushed.
    const int next = CreateNetWork(true, false, false);
    Singleton<GameManager>::Instance()->SetNetworkIndex(std::to_string(next));
    for (const auto& [id, name] : kExpectedGameRows)
        EXPECT_EQ(NetWorkLogic::GetNetwork(next)->Handlers().HandlerCount(id), 1u) << name;
}

} // namespace LogicCpp
