/*
 * Runs the real request and download managers against a model owned by the test and a service in
 * the same process. A test that needs the network calls StartSim first, starts work through
 * Requests or Downloads, and then drives frames with PumpUntil until the events it waits for are
 * in the recorder. Results are read from three places: the model, the events with their frame
 * numbers, and the requests the service has seen. The model, event bus, clocks, settings and
 * account are shared by the whole process, so SetUp and TearDown install and remove them in a
 * fixed order.
 */
#pragma once
// The novel reader's tests: a scratch home, a login account from the native library, a fresh
// event bus with a recorder of the novel events, a model of the test's own, and (for the tests
// that ask) the simulated novel service over TLS on 127.0.0.1 with the app trusting its
// certificate. Frames are 0.25 s of frame time; Pump lets the network make progress before
// each frame, so frame time only passes while a reply is really held.
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "Platform/URLLoading/URLConnection.h"
#include "PlatformDependent/CommonWebPlugin/OrvaneWebStream.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "game/AppLogic/Novel/NovelData.h"
#include "game/AppLogic/Novel/NovelDownLoadMgr.h"
#include "game/AppLogic/Novel/NovelJson.h"
#include "game/AppLogic/Novel/NovelNames.h"
#include "game/AppLogic/Novel/NovelRequestManager.h"
#include "game/Base/TimeStamp.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/Global/GameScripts.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Tests/GameFolderScope.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Tests/ContentScriptFixture.h"
#include "scripting-api/Time.h"
#include "scripting-api/WWW.h"
#include "tools/novelservice-sim/NovelServiceSim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace NovelTesting
{
using namespace AppLogic::Novel;

// Every novel event as text: "83 1", "84 0 1001 1", "85 1 1001 1", "86 1001 1", "90 1001 1".
struct EventRecorder
{
    // The listeners keep this object's address, so it must not be moved or copied while the bus
    // holds them. The bus has to be reset before the recorder is made, not after, or the listeners
    // would be lost.
    EventRecorder()
    {
        MessageHelper::AddListener(MessageName::NovelPanelFlag, MessageHandler<bool>::Bind<&EventRecorder::On83>(this));
        MessageHelper::AddListener(MessageName::NovelContentRequested,
                                   MessageHandler<bool, uint32_t, uint16_t>::Bind<&EventRecorder::On84>(this));
        MessageHelper::AddListener(MessageName::NovelContentAnswered,
                                   MessageHandler<bool, uint32_t, uint16_t>::Bind<&EventRecorder::On85>(this));
        MessageHelper::AddListener(MessageName::NovelTitleChanges,
                                   MessageHandler<NovelTitlePtr>::Bind<&EventRecorder::On86>(this));
        MessageHelper::AddListener(MessageName::NovelDownloadFinished,
                                   MessageHandler<uint32_t, uint16_t>::Bind<&EventRecorder::On90>(this));
    }
    void On83(bool ok) { Add("83 " + std::to_string(ok)); }
    void Add(std::string event)
    {
        // Both lists grow together, so the same index gives an event and the frame it came in.
        events.push_back(std::move(event));
        frames.push_back(OrvaneEngine::Time::get_frameCount());
    }
    void Clear()
    {
        events.clear();
        frames.clear();
    }
    // The frame of the first event with this prefix, -1 when none came.
    int FrameOf(const std::string& prefix) const
    {
        // A prefix is enough here: "90" finds the first finished download of any novel, "90 600 1"
        // that of one novel.
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i].rfind(prefix, 0) == 0)
                return frames[i];
        return -1;
    }
    void On84(bool ok, uint32_t id, uint16_t type) { Add(Three("84", ok, id, type)); }
    void On85(bool ok, uint32_t id, uint16_t type) { Add(Three("85", ok, id, type)); }
    void On86(NovelTitlePtr title)
    {
        Add("86 " + std::to_string(title->novelId) + " " + std::to_string(title->novelType));
    }
    void On90(uint32_t id, uint16_t type) { Add("90 " + std::to_string(id) + " " + std::to_string(type)); }
    static std::string Three(const char* id, bool ok, uint32_t novel, uint16_t type)
    {
        return std::string(id) + " " + std::to_string(ok) + " " + std::to_string(novel) + " " + std::to_string(type);
    }
    // Counts by prefix, so "85 0" takes the failed chapters of all novels together. A prefix that
    // ends in a number also matches longer numbers.
    int Count(const std::string& prefix) const
    {
        int count = 0;
        for (const std::string& event : events)
            count += event.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
    // Compares the whole text, unlike Count and FrameOf: "84 1" is never found here, because the
    // real event goes on with the id and the type.
    bool Has(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
    std::vector<std::string> events;
    std::vector<int> frames;
};

inline std::string ReadText(const std::string& path)
{
    // A file that cannot be opened reads as an empty text, so a test that must tell the two apart
    // checks that the file exists. Binary mode keeps the line ends as they were written.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Replaces what the file held. The stream is a temporary and closes at the end of the
    // statement, so the text is on disk before the next line reads it.
    std::ofstream(path, std::ios::binary) << text;
}

// A reply parsed as the dispatcher parses it.
struct Reply
{
    explicit Reply(const std::string& text) { ok = Json::Parse(text, document, NovelData::kMaxReplyBytes); }
    // Null stands for a reply that could not be parsed. The pointer leads into this object, so
    // with a temporary Reply it is good only until the end of the full expression, which covers
    // the call it is passed to.
    const rapidjson::Value* get() const { return ok ? &document : nullptr; }
    rapidjson::Document document;
    bool ok = false;
};

class NovelTest : public ContentScriptTesting::ContentScriptTest
{
protected:
    void SetUp() override
    {
        ContentScriptTest::SetUp();
        const std::string home = m_Folder.Path("home");
        std::filesystem::create_directories(home + "/Documents");
        std::filesystem::create_directories(home + "/Library/Caches");
        // The app's folders are redirected to the scratch home before the managers, the model and
        // the account come into play, so their files land there.
        m_Scope = std::make_unique<GameFolderScope>(AppFolders::FromDataAndStateFolders(home + "/Bundle", home));
        OrvaneEngine::WWW::Register();
        {
            // The log is captured only inside this block; lines logged afterwards are seen by the
            // tests again.
            CapturedLog missingCoreEntries;
            FillCoreScriptingClasses();
        }
        NovelRequestManager::Register(GameScriptImage());
        NovelDownLoadMgr::Register(GameScriptImage());
        // Clears listeners left by an earlier test, and must come before the recorder adds its
        // own.
        MessageHelper::ResetForTests();
        SetAccount(kAccount);
        m_Recorder = std::make_unique<EventRecorder>();
        m_Data = std::make_unique<NovelData>();
        // The managers and the tests work on this same model. The fixture stays its owner; the
        // call gets a plain pointer.
        SetNovelDataForTests(m_Data.get());
        Base::TimeStamp::SetNowForTests(kNow);
        // The requests' deadline reads this clock: it moves only when a test moves it.
        NovelData::SetRequestClockForTests([this] { return m_RequestClock; });
    }
    void TearDown() override
    {
        // The clock function refers to this fixture, so it goes first.
        NovelData::SetRequestClockForTests(nullptr);
        // InstanceIfExists is used so that a test which never needed a manager does not get one
        // made only to be destroyed. The managers go while the model and the service still exist,
        // because their work may refer to both.
        for (OrvaneEngine::MonoBehaviour* manager :
             {static_cast<OrvaneEngine::MonoBehaviour*>(NovelDownLoadMgr::InstanceIfExists()),
              static_cast<OrvaneEngine::MonoBehaviour*>(NovelRequestManager::InstanceIfExists())})
            if (manager != nullptr)
                OrvaneEngine::ObjectRefBase::DestroyImmediate(OrvaneEngine::MonoBehaviourRef(manager).get_gameObject());
        m_Sim.reset();
        URLLoading::SetCertificateAuthorityFile("");
        // The shared pointer is cleared before the model is destroyed, so it never points at a
        // dead object.
        SetNovelDataForTests(nullptr);
        m_Data.reset();
        m_Recorder.reset();
        MessageHelper::ResetForTests();
        // The settings, the clock, the debug mode and the account belong to the process and would
        // otherwise carry over into the next test.
        GameContent::Config::ResetCommonConfigStringsForTests();
        Base::TimeStamp::SetNowForTests(std::nullopt);
        LogModule::SetDebugMode(false);
        SetAccount("");
        m_Scope.reset();
        ContentScriptTest::TearDown();
    }

    static void SetAccount(const std::string& account)
    {
        LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->SetPhoneNo(account);
    }

    // The simulated service with a catalogue, the app's settings pointing at it.
    void StartSim(const std::string& catalogue, const std::string& key = kSigningKey)
    {
        // The assertions below only leave this function, not the test that called it. With another
        // key the service expects signatures that differ from the app's, since the app is always
        // given kSigningKey.
        std::vector<NovelServiceSim::Novel> novels;
        std::string error;
        ASSERT_TRUE(NovelServiceSim::ParseCatalogue(catalogue, novels, error)) << error;
        m_Sim = std::make_unique<NovelServiceSim::Server>(std::move(novels), key);
        ASSERT_NE(m_Sim->Port(), 0);
        m_Sim->SetSlowPacing(true, 0);
        // The certificate and the address come from the running server, so both are set after it
        // has been made and its port is known.
        URLLoading::SetCertificateAuthorityFile(m_Sim->CertificateFile());
        PointAt(m_Sim->BaseURL());
        GameContent::Config::SetCommonConfigStringForTests(Names::kSignPrefixKey, kSigningKey);
        GameContent::Config::SetCommonConfigStringForTests(Names::kAllowedHostsKey, "127.0.0.1");
    }
    static void PointAt(const std::string& base)
    {
        // The placeholders are filled in by the app for each request. The same pattern goes under
        // the normal and the debug key, so the debug mode does not change where requests go.
        const std::string pattern = base + "/novel?account={0}&stamp={1}&sign={2}";
        GameContent::Config::SetCommonConfigStringForTests(Names::kHostUrlKey, pattern);
        GameContent::Config::SetCommonConfigStringForTests(Names::kHostUrlDebugKey, pattern);
    }
    static std::string DefaultCatalogue()
    {
        return ReadText(std::string(ORVANE_CONTENT_SOURCE_DIR) + "/sim/novels.txt");
    }

    NovelRequestManager& Requests() { return *NovelRequestManager::GetInstance(); }
    NovelDownLoadMgr& Downloads() { return *NovelDownLoadMgr::GetInstance(); }

    // Waits (until only a hang stops it) until every request in flight is done or received more
    // than at the last look, then runs one frame.
    void Pump()
    {
        const auto deadline = std::chrono::steady_clock::now() + HangGuard::kLimit;
        // When the limit runs out the frame is run all the same, so a hang shows as a failed wait
        // in the test and not as an endless loop.
        while (std::chrono::steady_clock::now() < deadline)
        {
            bool moved = true;
            // A single request without progress holds the frame back. With nothing in flight the
            // loop body never runs, moved stays true and the frame runs at once.
            for (const NovelData::InFlightStatus& status : m_Data->InFlightState())
            {
                // A request last seen with 300 bytes keeps the frame waiting until it has 301 or
                // is done; the same 300 again is no progress.
                const auto before = m_LastSeen.find(status.serial);
                if (!status.done && before != m_LastSeen.end() && status.received <= before->second)
                    moved = false;
                // A new request has not been looked at: it moved once it received anything.
                if (!status.done && before == m_LastSeen.end() && status.received == 0)
                    moved = false;
            }
            if (moved)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Noted before the frame, so bytes that arrive while it runs count as progress for the
        // next one. Starting from an empty map drops the requests that have ended.
        m_LastSeen.clear();
        for (const NovelData::InFlightStatus& status : m_Data->InFlightState())
            m_LastSeen[status.serial] = status.received;
        FrameWithLoading();
        OrvaneWebStream::UpdateAllOrvaneWebStreams();
    }
    template<class Predicate>
    bool PumpUntil(Predicate done, int maxFrames = 4000)
    {
        // The condition is asked before each frame, so one that already holds costs none. It is
        // asked once more for the result, so it must be free of side effects.
        for (int i = 0; i < maxFrames && !done(); ++i)
            Pump();
        return done();
    }
    // Frames without waiting: frame time passes while the network stands still.
    void Frames(int count)
    {
        // Nothing is noted in m_LastSeen here, so four calls' worth of frames are simply one
        // second of frame time, whatever the network does.
        for (int i = 0; i < count; ++i)
        {
            FrameWithLoading();
            OrvaneWebStream::UpdateAllOrvaneWebStreams();
        }
    }
    // Waits (until only a hang stops it) until the first request in flight received something.
    bool FirstBytesArrived()
    {
        const auto deadline = std::chrono::steady_clock::now() + HangGuard::kLimit;
        while (std::chrono::steady_clock::now() < deadline)
        {
            const auto state = m_Data->InFlightState();
            // No frame runs while waiting, so no frame time passes. Only the first request is
            // looked at, and an empty list means waiting on.
            if (!state.empty() && state.front().received > 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    int SimRequests(const std::string& requestName) const
    {
        int count = 0;
        // The app names each request in a header, and that is what is compared. Needs the service
        // to be running.
        for (const HttpTest::SeenRequest& request : m_Sim->Requests())
            count += HttpTest::TestServer::HeaderValue(request, Names::kRequestHeader) == requestName ? 1 : 0;
        return count;
    }
    std::vector<std::string> Lines(const char* type) const
    {
        std::vector<std::string> lines;
        // Picks the log lines that begin with the given text.
        for (const std::string& line : ContentScriptTesting::LogLines())
            if (line.rfind(type, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    static constexpr const char* kAccount = "13800000000";
    static constexpr const char* kSigningKey = "orvane-novel-test-key";
    static constexpr int64_t kNow = 1750001000;
    std::unique_ptr<GameFolderScope> m_Scope;
    std::unique_ptr<EventRecorder> m_Recorder;
    // Stays at 0 until a test moves it, however long the test really takes.
    double m_RequestClock = 0.0;
    std::unique_ptr<NovelData> m_Data;
    std::unique_ptr<NovelServiceSim::Server> m_Sim;
    // Bytes received by each request at the last look, by its serial number; used by Pump alone.
    std::map<uint64_t, size_t> m_LastSeen;
};
} // namespace NovelTesting
