// The scene loader's table lookups and what its listeners hear of a background load.
#include "GameMessages.h"
#include "game/AppLogic/AppManager.h"
#include "game/GameContent/Config/SceneConfig.h"
#include "game/GameLogic/SceneMgr.h"
#include "game/Global/GameContents.h"
#include "game/Global/Singleton.h"
#include "scripting-api/SceneManager.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using GameLogic::SceneLoadProgress;
using GameLogic::SceneMgr;

// A function-local static, because the listener is a plain function pointer and can carry no state
// of its own. The vector outlives each test, so SetUp has to clear it.
std::vector<float>& Heard()
{
    static std::vector<float> heard;
    return heard;
}
void HearProgress(float value)
{
    Heard().push_back(value);
}

// Each test starts with one listener, two scene rows and scene 3 recorded as running. Scene 3 has
// no row, so a running scene that is still 3 shows that a request was dropped.
class SceneMgrTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Heard().clear();
        SceneMgr::ResetForTests();
        SceneMgr::AddProgressListener(&HearProgress);
        auto rows = std::make_shared<DataConfig::SceneArray>();
        // Id 7 has a usable name, id 8 has a name with path parts in it, and any other id, such as
        // 99, is outside the table.
        for (const auto& [id, name] : std::vector<std::pair<uint32_t, std::string>>{{7, "Town"}, {8, "../Town"}})
        {
            auto row = std::make_shared<DataConfig::Scene>();
            row->sceneID = id;
            row->resName = name;
            rows->items.push_back(row);
        }
        Singleton<GameContents>::Get()->scene = std::make_unique<GameContent::Config::SceneConfig>();
        Singleton<GameContents>::Get()->scene->Load(rows);
        Singleton<AppLogic::AppManager>::Instance()->SetRunningScene(3);
    }
    void TearDown() override
    {
        SceneMgr::ResetForTests();
        Singleton<GameContents>::Release();
        Singleton<AppLogic::AppManager>::Release();
    }
    static uint32_t Running() { return Singleton<AppLogic::AppManager>::Instance()->RunningScene(); }
};

TEST_F(SceneMgrTest, ProgressIsHeardBelowTheActivationPointThenExactlyOneOnce)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<bool> goOn;
    // NaN is heard as 0 and does not end the load. At 0.9 the step reports 1 and returns false, so
    // the loop breaks and 0.95 is never fed in: six inputs, five results.
    for (const float progress : {0.0f, 0.3f, nan, 0.899f, 0.9f, 0.95f})
    {
        goOn.push_back(SceneLoadProgress::Step(progress));
        if (!goOn.back())
            break;
    }
    EXPECT_EQ(goOn, (std::vector<bool>{true, true, true, true, false}));
    EXPECT_EQ(Heard(), (std::vector<float>{0.0f, 0.3f, 0.0f, 0.899f, 1.0f}));

    // A listener that left hears nothing more.
    SceneMgr::RemoveProgressListener(&HearProgress);
    SceneLoadProgress::Step(0.5f);
    EXPECT_EQ(Heard().size(), 5u);
}

TEST_F(SceneMgrTest, AnIdOutsideTheTableOrANameThatIsNoPlainComponentChangesNothing)
{
    SceneMgr loader;
    loader.Awake();
    // True before the refused calls, which pass false: the flag staying true shows that they
    // returned before storing their argument.
    ASSERT_TRUE(loader.WithoutUi());
    loader.LoadScene(99, OrvaneEngine::LoadSceneMode::Single, false);
    loader.LoadScene(8, OrvaneEngine::LoadSceneMode::Single, false);
    EXPECT_EQ(Running(), 3u);
    EXPECT_TRUE(loader.WithoutUi());

    // A known scene is recorded even when its bundle cannot be had; its load stops there.
    loader.LoadScene(7, OrvaneEngine::LoadSceneMode::Single, false);
    EXPECT_EQ(Running(), 7u);
    EXPECT_FALSE(loader.WithoutUi());
    EXPECT_TRUE(Heard().empty());
}

TEST_F(SceneMgrTest, TheNativeLibrarysRequestLoadsThroughTheSameRoad)
{
    SceneMgr loader;
    loader.Awake();
    // A null message must be ignored, leaving scene 3 running.
    loader.RecvCppLoadSceneMsg(nullptr);
    EXPECT_EQ(Running(), 3u);
    auto request = std::make_shared<CppMsg::CppMsgLoadScene>();
    request->nSceneId = 7;
    request->bWithoutUi = false;
    loader.RecvCppLoadSceneMsg(request);
    EXPECT_EQ(Running(), 7u);
    EXPECT_FALSE(loader.WithoutUi());
}
} // namespace
