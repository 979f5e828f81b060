// The player's start-up and shut-down end to end, in one process, on the default content pack
// the build writes: without and with graphics, the first scene, one frame, the quit and the
// clean-up, and the ways start-up fails.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/InitializeEngine.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/Tests/EngineTestFixture.h"
#include "Runtime/Misc/Tests/PlayerTestFixture.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace EngineTesting;

namespace
{
// A copy of the built pack as the application bundle: <bundle>/Data/…
class PlayerStartupTest : public EngineTest
{
protected:
    // The base set-up runs first, then the player's own statics are reset, because the tests share
    // one process and a start-up or quit in an earlier test would otherwise still show here.
    void SetUp() override
    {
        EngineTest::SetUp();
        // Adds the player fixture's classes to the engine's registration, so that the quit test
        // can create a PlayerMessageListener by its class name.
        SetEngineExtraClassRegistration(&PlayerTesting::RegisterPlayerTestClasses);
        ResetPlayerStateForTests();
        ResetPlayerStartupForTests();
        std::error_code error;
        // The test gets its own copy of the pack, so deleting or truncating a data file below
        // leaves the built pack and the other tests alone. The overload with an error code reports
        // a failed copy through the assert instead of throwing.
        std::filesystem::copy(ORVANE_DEFAULT_CONTENT_DIR, m_Bundle.Path(), std::filesystem::copy_options::recursive,
                              error);
        ASSERT_FALSE(error) << error.message();
        ASSERT_TRUE(std::filesystem::exists(DataFile("globalgamemanagers")));
        // The working folder belongs to the whole process, so it is remembered here and restored
        // in TearDown. An empty string means getcwd failed, and TearDown then skips the chdir.
        char cwd[4096];
        m_PreviousFolder = getcwd(cwd, sizeof(cwd)) != nullptr ? cwd : "";
    }
    void TearDown() override
    {
        // The flag is static and outlives the test; left set, it would cancel the quit in any
        // later test that has a listener.
        PlayerTesting::PlayerMessageListener::cancelQuit = false;
        if (!m_PreviousFolder.empty())
        {
            EXPECT_EQ(chdir(m_PreviousFolder.c_str()), 0);
        }
        ResetPlayerStateForTests();
        EngineTest::TearDown();
    }
    std::string DataFolder() const { return m_Bundle.Path() + "/Data"; }
    std::string DataFile(const char* name) const { return DataFolder() + "/" + name; }
    bool InitNoGraphics() { return PlayerInitEngineNoGraphics(DataFolder(), m_Bundle.Path()); }

    TemporaryFolder m_Bundle;
    std::string m_PreviousFolder;
    RecordingGfxDevice m_Device;
};

// Walks the loaded game objects and returns the first whose name matches exactly, or null when
// none does. The static_cast relies on the search being limited to kClassGameObject.
Orvane::GameObject* FindGameObject(const char* name)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(kClassGameObject, objects, false);
    for (Object* object : objects)
    {
        if (std::string(object->GetName()) == name)
            return static_cast<Orvane::GameObject*>(object);
    }
    return nullptr;
}
} // namespace

TEST_F(PlayerStartupTest, StartsLoadsTheFirstSceneRunsAFrameQuitsAndCleansUp)
{
    CapturedLog log;
    ASSERT_TRUE(InitNoGraphics()) << log.Text();
    // Settings and input only: the rest of the managers come with graphics.
    ASSERT_NE(GetPlayerSettingsPtr(), nullptr);
    ASSERT_NE(GetBuildSettingsPtr(), nullptr);
    // Comparing whole vectors also pins the order of the scenes, with Main ahead of AppMainScene.
    EXPECT_EQ(GetBuildSettingsPtr()->GetScenes(),
              (std::vector<std::string>{"Assets/Scenes/Main.orvane", "Assets/Scenes/AppMainScene.orvane"}));
    EXPECT_NE(GetInputManagerPtr(), nullptr);
    // The time manager marks the border between the two phases: it is null here and must exist
    // once PlayerInitEngineGraphics has returned.
    EXPECT_EQ(GetTimeManagerPtr(), nullptr);

    // The recording device goes in between the two phases, so the graphics phase already finds a
    // device installed.
    SetGfxDevice(&m_Device);
    ASSERT_TRUE(PlayerInitEngineGraphics(false)) << log.Text();
    EXPECT_NE(GetTimeManagerPtr(), nullptr);
    EXPECT_NE(GetMonoManagerPtr(), nullptr);
    ASSERT_NE(GetResourceManagerPtr(), nullptr);
    // The default pack puts nothing in a Resources folder.
    EXPECT_EQ(GetResourceManagerPtr()->GetAll().first, GetResourceManagerPtr()->GetAll().second);

    // A null result means there is no load left to wait for, which is why the scene's objects can
    // be looked up on the very next line.
    EXPECT_EQ(PlayerLoadFirstScene(), nullptr) << "the first scene loads at once";
    Orvane::GameObject* entry = FindGameObject("AppStart");
    ASSERT_NE(entry, nullptr) << log.Text();
    ASSERT_NE(GetSceneManager().GetActiveScene(), nullptr);

    PlayerLoop(false, true, nullptr);

    // The forced clean-up has to undo both phases. The checks after it cover the loaded objects,
    // the persistent manager, the graphics flag and the pause state, which ends as paused.
    ASSERT_TRUE(PlayerCleanup(true)) << log.Text();
    EXPECT_EQ(Object::GetLoadedObjectCount(), 0u);
    EXPECT_EQ(GetPersistentManagerIfExists(), nullptr);
    EXPECT_FALSE(IsEngineGraphicsInitialized());
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
}

TEST_F(PlayerStartupTest, GraphicsStartUpLoadsTheBuiltInShadersAndTheSettingsNameTheUIShader)
{
    CapturedLog log;
    ASSERT_TRUE(InitNoGraphics()) << log.Text();
    SetGfxDevice(&m_Device);
    ASSERT_TRUE(PlayerInitEngineGraphics(false)) << log.Text();
    // The default shader is the internal error shader. Checking its parsed form and pass count
    // shows that it was really built, not just found by name.
    Shader* error = Shader::GetDefault();
    ASSERT_NE(error, nullptr) << log.Text();
    EXPECT_STREQ(error->GetName(), "Hidden/InternalErrorShader");
    ASSERT_NE(error->GetPrismelShader(), nullptr);
    EXPECT_EQ(error->GetPrismelShader()->GetPassCount(), 1);
    ASSERT_NE(Shader::GetScreenClearShader(), nullptr);
    ASSERT_NE(GetScriptMapperPtr(), nullptr);
    Shader* ui = GetScriptMapperPtr()->FindShader("UI/Default");
    ASSERT_NE(ui, nullptr) << log.Text();
    EXPECT_STREQ(ui->GetName(), "UI/Default");
    EXPECT_TRUE(ui->IsSupported()) << log.Text();
    EXPECT_EQ(ui->GetPrismelShader()->GetRenderQueue(), 3000);
    // A shader object can exist and carry the right name while its compiled data was not found, so
    // the log is searched as well.
    EXPECT_FALSE(log.Contains("Failed to find expected binary shader data")) << log.Text();
    ASSERT_TRUE(PlayerCleanup(true)) << log.Text();
    EXPECT_EQ(Object::GetLoadedObjectCount(), 0u);
}

// Every built-in resource the engine looks up at start-up is in the pack: the sprite
// renderers' default material on its sprite shader, and no resource is reported missing.
TEST_F(PlayerStartupTest, GraphicsStartUpFindsTheSpriteMaterialAndMissesNoBuiltInResource)
{
    CapturedLog log;
    ASSERT_TRUE(InitNoGraphics()) << log.Text();
    SetGfxDevice(&m_Device);
    ASSERT_TRUE(PlayerInitEngineGraphics(false)) << log.Text();
    Orvane::Material* sprites = SpriteRenderer::GetDefaultMaterial();
    ASSERT_NE(sprites, nullptr) << log.Text();
    ASSERT_NE(sprites->GetShader(), nullptr);
    EXPECT_STREQ(sprites->GetShader()->GetName(), "Sprites/Default");
    EXPECT_TRUE(sprites->GetShader()->IsSupported()) << log.Text();
    EXPECT_EQ(sprites->GetShader()->GetPrismelShader()->GetRenderQueue(), 3000);
    // The log covers the whole start-up, so this also catches a failed lookup of a built-in
    // resource that no assert above asks for.
    EXPECT_FALSE(log.Contains("could not be loaded from the resource file")) << log.Text();
    ASSERT_TRUE(PlayerCleanup(true)) << log.Text();
}

TEST_F(PlayerStartupTest, TheBuiltInSoftCookieIsAnAlphaFalloffFromItsCentre)
{
    CapturedLog log;
    ASSERT_TRUE(InitNoGraphics()) << log.Text();
    SetGfxDevice(&m_Device);
    ASSERT_TRUE(PlayerInitEngineGraphics(false)) << log.Text();
    // The cast gives null both for a missing resource and for one of another type, so a single
    // assert covers the two cases.
    auto* soft =
        dynamic_object_cast<Texture2D>(GetBuiltinResourceManager().GetResource(Texture2D::kClassID, "Soft.psd"));
    ASSERT_NE(soft, nullptr) << log.Text();
    EXPECT_EQ(soft->GetDataWidth(), 64);
    EXPECT_EQ(soft->GetDataHeight(), 64);
    EXPECT_EQ(soft->GetTextureFormatCurrent(), kTexFormatAlpha8);
    // Clamped, so a spot's cookie does not repeat beyond its cone.
    EXPECT_EQ(soft->GetSettings().m_WrapMode, kTexWrapClamp);
    struct Texel
    {
        int x, y;
        float alpha;
    };
    // (1 - r^2)^2 at texel centres, r over the half width: r^2 = 0.0005 at the four centre
    // texels, 0.266 half way out, and 1 or more at the rim and in the corners.
    const Texel texels[] = {{32, 32, 0.999f}, {31, 31, 0.999f}, {48, 32, 0.5386f}, {0, 0, 0.0f}, {63, 32, 0.0f}};
    // Worked for texel (48, 32): its centre is 16.5 and 0.5 texels from the middle, so r^2 =
    // (16.5/32)^2 + (0.5/32)^2 = 0.2661 and (1 - 0.2661)^2 = 0.5386. The tolerance is one step of
    // an 8-bit alpha.
    for (const Texel& t : texels)
        EXPECT_NEAR(soft->GetPixel(0, t.x, t.y).a, t.alpha, 1.0f / 255.0f) << t.x << ", " << t.y;
    ASSERT_TRUE(PlayerCleanup(true)) << log.Text();
}

TEST_F(PlayerStartupTest, WithoutGlobalGameManagersStartUpStopsBeforeAnySettingsLoad)
{
    // SetUp has already asserted that this file was copied, so its absence here is due to this
    // line alone.
    std::filesystem::remove(DataFile("globalgamemanagers"));
    CapturedLog log;
    EXPECT_FALSE(InitNoGraphics());
    EXPECT_TRUE(log.Contains("No GlobalGameManagers file was found, quitting player!\n")) << log.Text();
    // Null settings show that the missing file is noticed before the first manager is loaded.
    EXPECT_EQ(GetPlayerSettingsPtr(), nullptr);
}

TEST_F(PlayerStartupTest, ATruncatedGlobalGameManagersFailsWithTheLoadersMessage)
{
    // The file still exists, so the check for a missing file passes and the failure comes from the
    // loader instead. It stops at the first manager, index 0, which is PlayerSettings.
    std::filesystem::resize_file(DataFile("globalgamemanagers"), 60);
    CapturedLog log;
    EXPECT_FALSE(InitNoGraphics());
    EXPECT_TRUE(log.Contains("PlayerInitEngineNoGraphics settings: Failed to load PlayerSettings (internal index "
                             "#0).\r\nMost likely data file is corrupted, or built with mismatching\r\neditor and "
                             "platform support versions.\n"))
        << log.Text();
}

TEST_F(PlayerStartupTest, MissingManagerAssetsFailGraphicsStartUp)
{
    std::filesystem::remove(DataFile("globalgamemanagers.assets"));
    // The first phase does not need the .assets file and still succeeds. The log is opened after
    // it, so the message matched below can only come from the graphics phase.
    ASSERT_TRUE(InitNoGraphics());
    CapturedLog log;
    EXPECT_FALSE(PlayerInitEngineGraphics(false));
    EXPECT_TRUE(log.Contains("PlayerInitEngineGraphics: PreloadData is missing. It should always be there.\n"))
        << log.Text();
}

TEST_F(PlayerStartupTest, GraphicsInitialisedTwiceRunsTheEngineSequenceOnce)
{
    ASSERT_TRUE(InitNoGraphics());
    CapturedLog log;
    ASSERT_TRUE(PlayerInitEngineGraphics(false));
    // The pointer is kept to compare after the second call: a repeated start-up must return true
    // without building the managers again.
    Object* time = GetTimeManagerPtr();
    EXPECT_TRUE(PlayerInitEngineGraphics(false));
    EXPECT_EQ(log.Count("Initialize engine version: "), 1u);
    EXPECT_EQ(GetTimeManagerPtr(), time) << "the loaded managers stay the same objects";
    EXPECT_TRUE(PlayerCleanup(true));
}

// The listener cancels by clearing the input manager's quit flag while the quit message is
// delivered. An unforced clean-up then returns false and must have destroyed nothing; a forced one
// goes through although the listener still objects.
TEST_F(PlayerStartupTest, AQuitCancelledByAScriptLeavesThePlayerRunningUnlessForced)
{
    ASSERT_TRUE(InitNoGraphics());
    ASSERT_TRUE(PlayerInitEngineGraphics(false));
    PlayerLoadFirstScene();
    ObjectModelTesting::MakeGameObject("Listener", "PlayerMessageListener");
    PlayerTesting::PlayerMessageListener::cancelQuit = true;
    // Counted after the listener is made, so its objects are part of the number that must be
    // unchanged after the cancelled quit.
    const size_t objects = Object::GetLoadedObjectCount();

    EXPECT_FALSE(PlayerCleanup(false));
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_EQ(Object::GetLoadedObjectCount(), objects);
    EXPECT_NE(GetPersistentManagerIfExists(), nullptr);

    EXPECT_TRUE(PlayerCleanup(true));
    EXPECT_EQ(Object::GetLoadedObjectCount(), 0u);
}

TEST_F(PlayerStartupTest, BuiltinResourcePathsAreRemappedIntoTheBundle)
{
    // The path remaps are stored in the persistent manager, so it is created first; the rest of
    // the engine is not started. The bundle path is only text here and need not exist on disk.
    InitPathNamePersistentManager();
    AddPathRemapsForBuiltinResources("/bundle");
    PersistentManager& manager = GetPersistentManager();
    EXPECT_EQ(manager.RemapToAbsolutePath("Library/orvane default resources"), "/bundle/Data/orvane default resources");
    // A path without a remap comes back as it was given, still relative.
    EXPECT_EQ(manager.RemapToAbsolutePath("Resources/orvane_builtin_extra"), "Resources/orvane_builtin_extra");
}

TEST_F(PlayerStartupTest, TheDebuggerQuestionIsAskedOnceWhenTheVariableIsSet)
{
    // Relies on the variable being absent from the environment that runs the tests.
    GiveDebuggerChanceToAttachIfRequired();
    EXPECT_FALSE(WasDebuggerAttachAsked());
    setenv("ORVANE_GIVE_CHANCE_TO_ATTACH_DEBUGGER", "1", 1);
    GiveDebuggerChanceToAttachIfRequired();
    // Removed at once, so that it does not reach later tests in this process. The last call then
    // runs without the variable, and the answer must still be that the question was asked.
    unsetenv("ORVANE_GIVE_CHANCE_TO_ATTACH_DEBUGGER");
    GiveDebuggerChanceToAttachIfRequired();
    EXPECT_TRUE(WasDebuggerAttachAsked());
}
