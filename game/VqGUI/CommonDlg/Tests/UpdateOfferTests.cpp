// The update window after a real version check against the simulated update server: the
// package manager learns the server's application and resource versions only from that check,
// so the ignore button's offer of the resource update is seen here with the default release's
// update window and the notes the server serves.
#include "Runtime/Testing/HangGuard.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/GameScripts.h"
#include "game/Global/PackageManager.h"
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/CommonDlg/UpdateWindows.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"

#include <gtest/gtest.h>

#include "PlatformDependent/CommonWebPlugin/OrvaneWebStream.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace ResManagerTesting
{
namespace
{
using VqGUI::CommonDlg::AutoUpdateWnd;
using VqGUI::CommonDlg::GuiCommonDlg;

constexpr const char* kAppNotes = "What is new in the application";
constexpr const char* kResNotes = "What is new in the resources";

class UpdateOfferTest : public ResManagerTest
{
protected:
    void SetUp() override
    {
        ResManagerTest::SetUp();
        MonoImage* image = GameScriptImage();
        GuiCommonDlg::Register(image);
        PackageManager::Register(image);
        PackageManager::ResetForTests();
        GuiCommonDlg::ResetForTests();
        GameContent::Config::StrDefConfig::ResetForTests();
        std::string error;
        ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;
        ASSERT_EQ(Manager().GetResVersion(), 2);
        m_HolderObject = OrvaneEngine::GameObjectRef::New("CommonDlg");
        m_HolderObject.AddComponent<GuiCommonDlg>();
        ASSERT_NE(GuiCommonDlg::get_Instance(), nullptr);
        const std::string notes = m_ServerRoot + "/notes";
        std::filesystem::create_directories(notes);
        std::ofstream(notes + "/app.txt") << kAppNotes;
        std::ofstream(notes + "/res.txt") << kResNotes;
    }
    void TearDown() override
    {
        if (PackageManager* packages = PackageManager::InstanceIfExists())
            OrvaneEngine::ObjectRefBase::DestroyImmediate(OrvaneEngine::MonoBehaviourRef(packages).get_gameObject());
        PackageManager::ResetForTests();
        if (m_HolderObject)
            OrvaneEngine::ObjectRefBase::DestroyImmediate(m_HolderObject);
        GuiCommonDlg::ResetForTests();
        GameContent::Config::StrDefConfig::ResetForTests();
        ResManagerTest::TearDown();
    }
    // The server's package info, its notes addresses on the server.
    void ServePackageInfo(bool offerResources)
    {
        const std::string base = m_Server->BaseURL();
        std::ofstream(m_ServerRoot + "/bundles/iOS/" + PackageManager::kPackageInfoFile)
            << "force=0\nres=" << (offerResources ? 1 : 0) << "\nappnotes=" << base
            << "/notes/app.txt\nresnotes=" << base << "/notes/res.txt\npackage=" << base << "/app.pkg\n";
    }
    // Runs frames until done() holds (the downloads of a loaded machine under a sanitizer take
    // their time: only a hang stops them); whether it held.
    bool FramesUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + HangGuard::kLimit;
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (done())
                return true;
            FrameWithLoading();
            OrvaneWebStream::UpdateAllOrvaneWebStreams();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // The update window the check shows, once its notes arrived; null when none opened.
    AutoUpdateWnd* CheckAndShow(const std::string& serverVersion)
    {
        m_Server->SetVersionInfoOverride(serverVersion);
        PackageManager* packages = PackageManager::get_Instance();
        OrvaneEngine::MonoBehaviourRef(packages).StartCoroutine(packages->StartCheckVersion(false));
        AutoUpdateWnd* window = nullptr;
        FramesUntil(
            [&window]
            {
                window = AutoUpdateWnd::get_Instance();
                return window != nullptr && window->IsActive() && !window->NotesText().empty();
            });
        return window != nullptr && window->IsActive() ? window : nullptr;
    }
    std::string Ignored(const char* file) const { return ReadText(m_Home + "/" + file); }

    OrvaneEngine::GameObjectRef m_HolderObject;
};

TEST_F(UpdateOfferTest, IgnoringTheApplicationUpdateOffersTheNewerResourcesOnlyWhenThePackageInfoDoes)
{
    const struct
    {
        const char* name;
        const char* serverVersion;
        bool offerResources;
        bool resourcesOffered;
    } cases[] = {
        {"newer resources, offered", "1.2.0\t5", true, true},
        {"newer resources, not offered", "1.2.0\t5", false, false},
        {"resources current", "1.2.0\t2", true, false},
    };
    for (const auto& c : cases)
    {
        std::filesystem::remove(m_Home + "/" + PackageManager::kIgnoredAppFile);
        std::filesystem::remove(m_Home + "/" + PackageManager::kIgnoredResFile);
        ServePackageInfo(c.offerResources);
        AutoUpdateWnd* window = CheckAndShow(c.serverVersion);
        ASSERT_NE(window, nullptr) << c.name << ": no update window";
        EXPECT_EQ(window->Kind(), 0) << c.name;
        EXPECT_EQ(window->NotesText(), kAppNotes) << c.name;

        window->BtnIgnore();
        EXPECT_EQ(Ignored(PackageManager::kIgnoredAppFile), "1.2.0") << c.name;
        if (!c.resourcesOffered)
        {
            EXPECT_FALSE(window->IsActive()) << c.name << ": the window stays after the ignore";
            continue;
        }
        ASSERT_TRUE(window->IsActive()) << c.name;
        EXPECT_EQ(window->Kind(), 1) << c.name;
        EXPECT_TRUE(FramesUntil([window] { return window->NotesText() == kResNotes; }))
            << c.name << ": the notes shown are " << window->NotesText();
        // Ignoring the resource offer too remembers its version and closes the window.
        window->BtnIgnore();
        EXPECT_FALSE(window->IsActive()) << c.name;
        EXPECT_EQ(Ignored(PackageManager::kIgnoredResFile), "5") << c.name;
    }
}
} // namespace
} // namespace ResManagerTesting
