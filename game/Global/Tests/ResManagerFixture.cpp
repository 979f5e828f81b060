/*
 * Gives each test a private world for the resource update: a temporary home, bundles built from
 * short JSON sources, and a local update server whose address stands in the manager's url table.
 * SetUp puts these in place, tests publish a release to the package folder, the server or both,
 * and RunUpdate plays frames until the update finishes. Results reach the test through Manager()
 * and through m_CallbackResults, which a static callback fills. That callback captures the
 * fixture, so it has to be cleared before the fixture goes.
 */
#include "game/Global/Tests/ResManagerFixture.h"
#include "Runtime/Testing/HangGuard.h"

#include "Platform/AppFolders/AppFolders.h"
#include "PlatformDependent/CommonWebPlugin/OrvaneWebStream.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "game/Global/GameScripts.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/WWW.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace ResManagerTesting
{
namespace
{
std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// Writes a binary asset as a list of numbers, since its bytes need not form valid text: 1 and 2
// become [1,2], and no bytes become [].
std::string ByteList(const Bytes& bytes)
{
    std::string out = "[";
    for (size_t i = 0; i < bytes.size(); ++i)
        out += (i ? "," : "") + std::to_string(bytes[i]);
    return out + "]";
}

// Turns ui/main.ab into CAB-ui-main-ab. Names that differ only in a slash, a dot or a dash end up
// the same, so bundles used together must differ in more than that.
std::string FileNameOf(const std::string& bundle)
{
    std::string name = "CAB-" + bundle;
    for (char& c : name)
    {
        if (c == '/' || c == '.')
            c = '-';
    }
    return name;
}
} // namespace

namespace
{
// The default release holds clips: the bundles it builds need the audio classes.
void RegisterAudioClasses()
{
    ClassRegistrationContext context;
    RegisterModuleClasses_Audio(context);
}
} // namespace

void ResManagerTest::SetUp()
{
    // Has to be set before the base SetUp, which brings up the engine classes; TearDown clears it
    // only after the base class has finished.
    ScriptingTesting::SetExtraScriptingTestEngineClasses(&RegisterAudioClasses);
    ContentScriptTest::SetUp();
    // Frames here are a quarter second of engine time and a millisecond or so of real time:
    // the version info's ten seconds would be 40 frames, too few for a loaded machine to answer.
    // Its time-out has a test of its own, which sets it back.
    ResManager::SetVersionInfoTimeoutForTests(kVersionInfoTimeoutInTests);
    const std::string home = m_Folder.Path("home");
    std::filesystem::create_directories(home + "/Documents");
    std::filesystem::create_directories(home + "/Library/Caches");
    AppFolders::Folders folders = AppFolders::FromDataAndStateFolders(home + "/Bundle", home);
    folders.library = m_Folder.Path("Library"); // the bundle cache's, as the content fixture set it
    m_Scope = std::make_unique<GameFolderScope>(folders);
    // Read after the scope has switched the folders, so this is the temporary home's folder and
    // not the machine's.
    m_Home = std::string(OrvaneDocumentsDir());
    OrvaneEngine::WWW::Register();
    {
        CapturedLog missingCoreEntries;
        FillCoreScriptingClasses();
    }
    ResManager::Register(GameScriptImage());
    ResManager::ResetForTests();
    m_ServerRoot = m_Folder.Path("server");
    std::filesystem::create_directories(m_ServerRoot);
    m_Server = std::make_unique<UpdateServerSim::Server>(m_ServerRoot);
    // Set after ResetForTests, in the same order as in DropManager, so that the reset cannot drop
    // the table and the callback.
    ResManager::SetUrlTableText(R"({"urls": {"iOS": ")" + m_Server->BaseURL() + R"("}})");
    ResManager::s_AllResourcesUpdated = [this]
    { m_CallbackResults.push_back(static_cast<int>(Manager().get_CurUpdateResult())); };
}

void ResManagerTest::TearDown()
{
    // The manager's object goes while the engine and the server still exist. DropManager installs
    // the callback again, so a second reset has to follow it; otherwise a callback into this
    // fixture could outlive it.
    DropManager();
    ResManager::ResetForTests();
    ResManager::SetVersionInfoTimeoutForTests(ResManager::kVersionInfoTimeout);
    m_Server.reset();
    m_Scope.reset();
    ContentScriptTest::TearDown();
    ScriptingTesting::SetExtraScriptingTestEngineClasses(nullptr);
}

// Builds one bundle whose container lists each asset under its path and whose objects hold the
// contents. Id 1 is the bundle itself, so assets count from 2: texts first, then binaries.
Bytes ResManagerTest::Bundle(const TextBundle& bundle)
{
    std::string container, objects;
    int id = 2;
    // script is ready JSON, a quoted string for a text and a number list for a binary.
    // Config/Items.txt gets the container path assets/config/items.txt and the name Items, which
    // keeps its case.
    auto add = [&](const std::string& path, const std::string& script)
    {
        const std::string leaf = path.substr(path.rfind('/') + 1);
        // Containers hold lower-case paths, as bundle builds write them.
        std::string lower = path;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        container += std::string(container.empty() ? "" : ",") + R"({"first": )" + JsonString("assets/" + lower) +
                     R"(, "second": {"preloadIndex": 0, "preloadSize": 0, "asset": {"id": )" + std::to_string(id) +
                     "}}}";
        objects += R"(, {"id": )" + std::to_string(id) + R"(, "class": "TextAsset", "name": )" +
                   JsonString(leaf.substr(0, leaf.find('.'))) + R"(, "fields": {"m_Script": )" + script + "}}";
        ++id;
    };
    for (const auto& [path, text] : bundle.texts)
        add(path, JsonString(text));
    for (const auto& [path, bytes] : bundle.binaries)
        add(path, ByteList(bytes));
    const std::string source = R"({"file": ")" + FileNameOf(bundle.name) +
                               R"(", "objects": [{"id": 1, "class": "AssetBundle", "fields": {"m_Container": [)" +
                               container + "]}}" + objects + "]}";
    return BuildBundle(FileNameOf(bundle.name), {source});
}

// Dependencies are given by name but stored as positions in the list: with a needing b, and b
// second, a gets [1] and b gets []. A name that is not in the list adds nothing.
Bytes ResManagerTest::Manifest(const std::vector<std::pair<std::string, std::vector<std::string>>>& bundles)
{
    std::string names, infos;
    for (size_t i = 0; i < bundles.size(); ++i)
    {
        names += std::string(i ? "," : "") + R"({"first": )" + std::to_string(i) + R"(, "second": )" +
                 JsonString(bundles[i].first) + "}";
        std::string depends;
        for (const std::string& dependency : bundles[i].second)
        {
            for (size_t j = 0; j < bundles.size(); ++j)
            {
                if (bundles[j].first == dependency)
                    depends += std::string(depends.empty() ? "" : ",") + std::to_string(j);
            }
        }
        infos += std::string(i ? "," : "") + R"({"first": )" + std::to_string(i) +
                 R"(, "second": {"AssetBundleDependencies": [)" + depends + "]}}";
    }
    const std::string source = R"({"file": "CAB-manifest", "objects": [
        {"id": 1, "class": "AssetBundle", "fields": {"m_Container": [
            {"first": "assetbundlemanifest", "second": {"preloadIndex": 0, "preloadSize": 0, "asset": {"id": 2}}}]}},
        {"id": 2, "class": "AssetBundleManifest", "name": "AssetBundleManifest", "fields": {
            "AssetBundleNames": [)" +
                               names + R"(], "AssetBundleInfos": [)" + infos + "]}}]}";
    return BuildBundle("manifest", {source});
}

std::string ResManagerTest::StreamingAssets() const
{
    return std::string(OrvaneApplicationDir()) + "/Data/Raw";
}

void ResManagerTest::PublishPackage(const UpdateServerSim::Release& release)
{
    std::string error;
    // ASSERT_TRUE returns from this function only; the caller runs on with the test marked as
    // failed.
    ASSERT_TRUE(UpdateServerSim::Publish(StreamingAssets(), release, error)) << error;
}

void ResManagerTest::PublishServer(const UpdateServerSim::Release& release)
{
    std::string error;
    ASSERT_TRUE(UpdateServerSim::Publish(m_ServerRoot, release, error)) << error;
}

std::string ResManagerTest::CacheFile(const std::string& name) const
{
    return m_Home + "/" + ResManager::kBundleFolderPrefix + name;
}

std::string ResManagerTest::ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// True means that the update came to its end, not that it worked; get_CurUpdateResult tells which.
bool ResManagerTest::RunUpdate()
{
    ResManager::Init();
    // Real time is the limit, because the server answers in real time while engine time jumps
    // ahead with each frame.
    const auto deadline = std::chrono::steady_clock::now() + HangGuard::kLimit;
    while (std::chrono::steady_clock::now() < deadline)
    {
        FrameWithLoading();
        // The player loop's step that finishes downloads of bundle archives.
        OrvaneWebStream::UpdateAllOrvaneWebStreams();
        if (Manager().get_CurUpdateStep() == ResManager::UpdateStep::Finished)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

namespace
{
// Building the release from its sources (every bundle encoded and LZMA-compressed) was most of
// what a test of the default content cost under the sanitizers, and each of the program's
// processes built it again. The build writes the same trees with the same builder
// (tools/content-builder: the package's bundles and the update server's tree, which also serves
// the content's web pages), so each test gets a copy of those: the same bytes a fresh build
// writes, and no test can change the build's trees.
bool CopyTree(const std::string& from, const std::string& to, std::string& error)
{
    // With an error_code these filesystem calls report failures here instead of throwing, so the
    // caller gets a text.
    std::error_code code;
    if (!std::filesystem::is_directory(from, code))
    {
        error = "the build wrote no " + from;
        return false;
    }
    std::filesystem::create_directories(to, code);
    std::filesystem::copy(
        from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, code);
    if (code)
        error = "cannot copy the default release into " + to + ": " + code.message();
    return !code;
}
} // namespace

bool ResManagerTest::BuildTheDefaultRelease(std::string& error)
{
    // The && stops at the first tree that fails, so error names that one. SetUp must have run,
    // since both targets lie in the folders it sets.
    return CopyTree(ORVANE_DEFAULT_CONTENT_DIR "/Data/Raw", StreamingAssets(), error) &&
           CopyTree(ORVANE_DEFAULT_CONTENT_DIR "/update-server", m_ServerRoot, error);
}

// Stricter than RunUpdate: a finished update counts only with the result Ready, and error says
// which step failed.
bool ResManagerTest::UpdateToTheDefaultRelease(std::string& error)
{
    if (!BuildTheDefaultRelease(error))
        return false;
    if (!RunUpdate())
    {
        error = "the update did not finish";
        return false;
    }
    if (Manager().get_CurUpdateResult() != ResManager::UpdateResult::Ready)
    {
        error = "the update ended with result " + std::to_string(static_cast<int>(Manager().get_CurUpdateResult()));
        return false;
    }
    return true;
}

// Removes the manager but touches no files, so the next RunUpdate works like a new launch over
// whatever is cached on disk. The callback and the url table are set again after the reset so that
// this run has them.
void ResManagerTest::DropManager()
{
    if (ResManager* manager = ResManager::InstanceIfExists())
    {
        OrvaneEngine::ObjectRefBase::DestroyImmediate(OrvaneEngine::MonoBehaviourRef(manager).get_gameObject());
    }
    ResManager::ResetForTests();
    ResManager::s_AllResourcesUpdated = [this]
    { m_CallbackResults.push_back(static_cast<int>(Manager().get_CurUpdateResult())); };
    if (m_Server)
        ResManager::SetUrlTableText(R"({"urls": {"iOS": ")" + m_Server->BaseURL() + R"("}})");
}
} // namespace ResManagerTesting
