/*
 * Checks how the audio module hooks into the player: its place in the frame, its forwarding to the
 * audio manager, its registration and its part in scene loads. A video texture that journals its
 * updates stands in for real video, and stub render steps journal around it, so the order of a
 * frame can be read as a list of strings. The installed module is global state reached through
 * GetIAudio, so the tests pair InitializeAudioModule with CleanupAudioModule, and the fixtures
 * clean up in TearDown as well.
 */
#include "Platform/Audio/Testing/RecordingAudioKit.h"
#include "PlatformDependent/iPhonePlayer/ModuleSupport/WebCamTexture.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Misc/Tests/PlayerTestFixture.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/PreloadManager/Tests/SceneLoadFixture.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Utilities/OrvaneGUID.h"
#include "Runtime/Video/BaseVideoTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace AudioModuleTesting
{
using PlayerTesting::PlayerJournal;

// A playing video source that writes "VideoUpdate" when the list updates it. Made without the
// registry: the list knows it by its awakening alone.
class JournalVideo : public BaseVideoTexture
{
    ORVANE_DECLARE_OBJECT(JournalVideo, BaseVideoTexture, 1962, "JournalVideo")
public:
    JournalVideo() : BaseVideoTexture(kMemTexture, kCreateObjectDefault)
    {
        // AwakeFromLoad enters the object in the list of video textures, and Play makes it
        // eligible for updates, since a stopped texture is skipped.
        AwakeFromLoad(kDefaultAwakeFromLoad);
        Play();
    }
    void Update() override { PlayerJournal().push_back("VideoUpdate"); }
};

class AudioModuleFrameTest : public PlayerTesting::PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // Replaces two core steps with journal writers after the base setup. They mark the points
        // between which the video update has to fall.
        gPlayerLoopCoreSteps.updateAllRenderers = [] { PlayerJournal().push_back("UpdateRenderers"); };
        gPlayerLoopCoreSteps.renderCameras = [](int) { PlayerJournal().push_back("Cameras"); };
    }
    void TearDown() override
    {
        // The texture is destroyed first, while the module and the player still stand; left to the
        // member's destructor, it would outlive both.
        video.reset();
        // Runs even when a test has not installed the module or has already cleaned it up, so
        // cleanup has to accept finding nothing to remove.
        CleanupAudioModule();
        PlayerFixture::TearDown();
    }
    // Runs one player loop and returns only the three lines of interest, in order. Lines from
    // other steps are dropped, so the tests don't depend on what else the loop writes.
    std::vector<std::string> Frame()
    {
        PlayerJournal().clear();
        PlayerLoop(false, true, nullptr);
        std::vector<std::string> seen;
        for (const std::string& line : PlayerJournal())
            if (line == "UpdateRenderers" || line == "VideoUpdate" || line == "Cameras")
                seen.push_back(line);
        return seen;
    }
    std::unique_ptr<JournalVideo> video = std::make_unique<JournalVideo>();
};

TEST_F(AudioModuleFrameTest, WithoutTheModuleNoVideoTextureUpdates)
{
    ASSERT_EQ(GetIAudio(), nullptr);
    // The texture is playing, yet no update appears: the loop reaches video textures only through
    // the installed module.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"UpdateRenderers", "Cameras"}));
}

TEST_F(AudioModuleFrameTest, TheModuleUpdatesVideoTexturesAfterTheRenderersAndBeforeTheCameras)
{
    InitializeAudioModule();
    ASSERT_NE(dynamic_cast<AudioModule*>(GetIAudio()), nullptr);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"UpdateRenderers", "VideoUpdate", "Cameras"}));
    // Without an audio manager the audio slots leave the frame alone; quitting stops the list.
    IAudio& audio = *GetIAudio();
    audio.SetApplicationPause(true);
    audio.Update();
    audio.FixedUpdate();
    EXPECT_FALSE(audio.IsFormatSupportedByPlatform("ogg"));
    EXPECT_EQ(audio.CreateAudioCustomFilter(nullptr), nullptr);
    audio.StopVideoTextures();
    // The module is still installed here, so the next frame lacks the video line because the
    // texture was stopped.
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_EQ(Frame(), (std::vector<std::string>{"UpdateRenderers", "Cameras"}));
    CleanupAudioModule();
    EXPECT_EQ(GetIAudio(), nullptr);
}

void RegisterAudioModuleClasses()
{
    ClassRegistrationContext context;
    RegisterModuleClasses_Audio(context);
}

// The module's update runs the kit's update (where loads finish and channels end) through the
// audio manager, when there is one, and nothing without it.
TEST(AudioModule, UpdateRunsTheKitsUpdateThroughTheAudioManager)
{
    InitializeAudioModule();
    // No manager exists yet, so this call has to pass without one.
    GetIAudio()->Update();
    RecordingAudioKit kit;
    {
        // The manager lives only in this scope. Its construction may reach the kit, so the calls
        // are cleared before the one that counts, and again after the scope ends.
        AudioManager manager(kit.GetSystem());
        kit.ClearCalls();
        GetIAudio()->Update();
        EXPECT_EQ(kit.CallsWith("update"), std::vector<std::string>{"system.update()"});
    }
    kit.ClearCalls();
    GetIAudio()->Update();
    EXPECT_TRUE(kit.CallsWith("update").empty());
    CleanupAudioModule();
}

TEST(AudioModule, RegistrationAddsItsClassesAndItsLifeHooks)
{
    // The counts of one below hold only if no other module has registered, so the manager is
    // emptied first, and emptied again afterwards to leave no audio hooks behind.
    ModuleManager::ResetForTests();
    ModuleManager& manager = ModuleManager::Get();
    RegisterModule_Audio();
    EXPECT_EQ(manager.m_RegisterClasses.GetNumRegistered(), 1u);
    EXPECT_EQ(manager.m_RegisterICalls.GetNumRegistered(), 1u);
    EXPECT_EQ(manager.m_InitializeModule.GetNumRegistered(), 1u);
    EXPECT_EQ(manager.m_CleanupModule.GetNumRegistered(), 1u);
    manager.m_InitializeModule.Invoke();
    EXPECT_NE(dynamic_cast<AudioModule*>(GetIAudio()), nullptr);
    manager.m_CleanupModule.Invoke();
    EXPECT_EQ(GetIAudio(), nullptr);
    ModuleManager::ResetForTests();

    // The video classes: the abstract base, and the camera texture known as a kind of Texture.
    ObjectModelTesting::StartObjectModel(&RegisterAudioModuleClasses);
    const Object::RTTI* base = Object::ClassIDToRTTI(237);
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(base->className, "BaseVideoTexture");
    EXPECT_TRUE(base->isAbstract);
    EXPECT_EQ(base->base->classID, kClassTexture);
    // An abstract class is registered for type queries, but producing it yields null.
    EXPECT_EQ(Object::Produce(237, 0, kMemTexture, kCreateObjectDefault), nullptr);
    const Object::RTTI* camera = Object::ClassIDToRTTI(158);
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->className, "WebCamTexture");
    EXPECT_FALSE(camera->isAbstract);
    EXPECT_EQ(camera->base->classID, kClassTexture);
    Object* made = Object::Produce(158, 0, kMemTexture, kCreateObjectDefault);
    ASSERT_NE(dynamic_cast<WebCamTexture*>(made), nullptr);
    // The object is deleted while the object model that produced it is still running.
    delete_object_internal(made);
    ObjectModelTesting::StopObjectModel();
}

class AudioModuleSceneLoadTest : public SceneLoadTesting::SceneLoadTest
{
protected:
    void TearDown() override
    {
        CleanupAudioModule();
        SceneLoadTest::TearDown();
    }
};

TEST_F(AudioModuleSceneLoadTest, ASceneLoadPausesVideoTexturesThroughTheModule)
{
    WriteContent(SceneLoadTesting::kSharedAssets0Source);
    WriteContent(SceneLoadTesting::kLevel0Source);
    WriteContent(SceneLoadTesting::kLevel1Source);
    // A first scene has to be in place before the single-mode loads below replace it.
    ASSERT_NE(GetSceneManager().LoadScene("Assets/Main.ext", "level0", "sharedassets0.assets", OrvaneGUID(), 0,
                                          RuntimeSceneManager::kFirstScene),
              nullptr);
    JournalVideo video;
    // The order matters: the round without the module must come first, because once installed it
    // stays until TearDown.
    for (bool installed : {false, true})
    {
        if (installed)
            InitializeAudioModule();
        // Starts the texture afresh in each round, so the state after the load shows the effect of
        // that load alone: still playing without the module, paused with it.
        video.Play();
        ASSERT_NE(GetSceneManager().LoadScene("Assets/Second.ext", "level1", "", OrvaneGUID(), 1,
                                              RuntimeSceneManager::kSingle),
                  nullptr);
        EXPECT_EQ(video.IsPlaying(), !installed) << (installed ? "with" : "without") << " the module";
    }
}
} // namespace AudioModuleTesting
