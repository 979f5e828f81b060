// The game data pool on the engine: one pool on its own kept object, the chat history among its
// stores with the channel limits set when it wakes, and histories that survive its reset.
#include "game/GameLogic/GameDataPool.h"

#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "game/GameLogic/ChatHistory.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Singleton.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using GameLogic::ChatHistory;
using GameLogic::GameDataPool;

class GameDataPoolTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        BehaviourScriptTest::SetUp();
        Singleton<ChatHistory>::Release();
        GameDataPool::Register(GameScriptImage());
    }
    void TearDown() override
    {
        if (GameDataPool* pool = GameDataPool::InstanceIfExists())
            OrvaneEngine::ObjectRefBase::DestroyImmediate(OrvaneEngine::MonoBehaviourRef(pool).get_gameObject());
        Singleton<ChatHistory>::Release();
        BehaviourScriptTest::TearDown();
    }
};

TEST_F(GameDataPoolTest, OnePoolOnAKeptObjectInitialisesTheHistoryAndItsResetKeepsTheLines)
{
    GameDataPool* pool = GameDataPool::Instance();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(GameDataPool::Instance(), pool);
    const OrvaneEngine::GameObjectRef host = OrvaneEngine::MonoBehaviourRef(pool).get_gameObject();
    EXPECT_EQ(host.get_name(), GameDataPool::kObjectName);
    std::set<int> kept;
    GetSceneManager().CollectDontDestroyOnLoadObjects(kept);
    EXPECT_EQ(kept.count(host.GetInstanceID()), 1u);

    ChatHistory* history = Singleton<ChatHistory>::Instance();
    ASSERT_EQ(pool->GameDatas().size(), 1u);
    EXPECT_EQ(pool->GameDatas()[0], history);
    const std::map<int, int> limits = {{0, 999}, {1, 999}, {3, 999}, {4, 999}, {5, 999}, {6, 999}, {7, 999}};
    EXPECT_EQ(history->ChannelLimits(), limits) << "the private channel (2) has no limit";

    GameLogic::ChatHistoryItem line;
    line.SenderName = "ann";
    history->AddChatHistoryItem(line);
    pool->ResetGameDataPool();
    EXPECT_EQ(history->ChannelList(0).size(), 1u);

    // A destroyed pool is no longer the instance: the next one is made anew.
    OrvaneEngine::ObjectRefBase::DestroyImmediate(host);
    EXPECT_EQ(GameDataPool::InstanceIfExists(), nullptr);
    EXPECT_NE(GameDataPool::Instance(), nullptr);
}
} // namespace
