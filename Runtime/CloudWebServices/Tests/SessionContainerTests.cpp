#include "Runtime/CloudWebServices/CloudClock.h"
#include "Runtime/CloudWebServices/Container/SessionContainer.h"
#include "Runtime/CloudWebServices/Session/CloudEventInfo.h"
#include "Runtime/JSONSerialize/JSONAllocator.h"
#include "Runtime/Utilities/SpookyV2.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Event
{
    std::string data;
    int flags;
    bool operator==(const Event&) const = default;
};

void PrintTo(const Event& event, std::ostream* out)
{
    *out << "(" << event.flags << ")" << event.data.substr(0, 60);
}

std::vector<Event> EventsOf(const SessionEventQueue& queue)
{
    std::vector<Event> events;
    for (size_t i = 0; i < queue.GetEventCount(); ++i)
        events.push_back({queue.GetEvent(i)->m_Data, queue.GetEvent(i)->m_Flags});
    return events;
}

void Add(SessionContainer& container, const std::string& data, int flags = 0)
{
    auto* event = new CloudEventInfo(data, flags);
    container.AddEvent(event);
    event->Release();
}

int64_t FixedWallClock()
{
    return 1700000000;
}

class SessionContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CloudClock::SetWallClockSourceForTests(&FixedWallClock);
        SessionContainer::ResetFolderCounterForTests();
        m_Container.m_ArchiveFolder = m_Folder.Path();
    }
    void TearDown() override { CloudClock::SetWallClockSourceForTests(nullptr); }

    // Restores the "e" text through a container with the given read buffer size.
    std::vector<Event> RestoreEvents(const std::string& text, size_t bufferSize = 2048)
    {
        m_Folder.MakeDirectory("session");
        m_Folder.Write("session/e", text);
        SessionContainer restored;
        restored.m_ArchiveFolder = m_Folder.Path();
        std::vector<char> buffer(bufferSize);
        restored.Restore("session", buffer.data(), buffer.size());
        return EventsOf(restored.m_Events);
    }

    TemporaryFolder m_Folder;
    SessionContainer m_Container;
};
} // namespace

TEST_F(SessionContainerTest, EventFileLinesRestoreTheirFlagsAndData)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<Event> events;
    };
    const std::vector<Case> cases = {
        {"flags, plain and an empty line", "(2){\"a\":1}\n{\"b\":2}\n\n", {{"{\"a\":1}", 2}, {"{\"b\":2}", 0}}},
        {"a final line without a line break is not read", "x\ny", {{"x", 0}}},
        {"flags beyond 32 bits are plain data",
         "(4294967296){}\n(4294967295){}\n",
         {{"(4294967296){}", 0}, {"{}", -1}}},
        {"no digits or no closing bracket", "(){}\n(12\n(a){}\n", {{"(){}", 0}, {"(12", 0}, {"(a){}", 0}}},
        {"flags with nothing after them", "(1)\n", {{"", 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RestoreEvents(c.text), c.events) << c.name;
}

TEST_F(SessionContainerTest, AFileLargerThanTheBufferReadsAsOneReadWould)
{
    // 5000 bytes of lines of varying length, so that lines cross both 2048-byte boundaries.
    std::string text;
    std::vector<Event> expected;
    for (int i = 0; text.size() < 5000; ++i)
    {
        std::string data =
            "{\"n\":" + std::to_string(i) + ",\"pad\":\"" + std::string(static_cast<size_t>(i % 90), 'p') + "\"}";
        const int flags = i % 3;
        std::string line = (flags != 0 ? "(" + std::to_string(flags) + ")" : "") + data + "\n";
        if (text.size() + line.size() > 5000)
        {
            line = std::string(5000 - text.size() - 1, 'z') + "\n";
            data = line.substr(0, line.size() - 1);
            expected.push_back({data, 0});
            text += line;
            break;
        }
        expected.push_back({data, flags});
        text += line;
    }
    ASSERT_EQ(text.size(), 5000u);
    ASSERT_NE(text[2047], '\n'); // a line really crosses the first boundary
    EXPECT_EQ(RestoreEvents(text, 2048), expected);
    EXPECT_EQ(RestoreEvents(text, 8192), expected);
    EXPECT_EQ(RestoreEvents(text, 1), expected);
}

TEST_F(SessionContainerTest, AnOverlongLineIsDroppedWithALogLine)
{
    CapturedLog log;
    const std::string text = "first\n" + std::string(SessionEventQueue::kMaxLineLength + 10, 'x') + "\nlast\n";
    EXPECT_EQ(RestoreEvents(text), (std::vector<Event>{{"first", 0}, {"last", 0}}));
    EXPECT_TRUE(log.Contains("longer than"));
}

TEST_F(SessionContainerTest, EventDataThatWouldBreakTheLineFormatSurvivesARoundTrip)
{
    const std::vector<Event> written = {
        {"{\"text\":\"a\",\n\"b\":\r\n1}", 0},
        {"(5)[1,2]", 0},
        {"(x)", 0},
        {"{\"multi\":\n2}", 1},
    };
    for (const Event& event : written)
        Add(m_Container, event.data, event.flags);
    m_Container.m_SessionHeader.Set("{\"sessionid\":1}");
    ASSERT_TRUE(m_Container.Archive());
    const std::string folder = m_Container.m_FolderName;
    SessionContainer restored;
    restored.m_ArchiveFolder = m_Folder.Path();
    char buffer[2048];
    ASSERT_TRUE(restored.Restore(folder, buffer, sizeof(buffer)));
    const std::vector<Event> expected = {
        {"{\"text\":\"a\", \"b\":  1}", 0},
        {"(5)[1,2]", 0},
        {"(x)", 0},
        {"{\"multi\": 2}", 1},
    };
    EXPECT_EQ(EventsOf(restored.m_Events), expected);
    EXPECT_EQ(restored.m_SessionHeader.Text(), "{\"sessionid\":1}");
    EXPECT_FALSE(restored.m_Dirty);
    // Each restored value is still the JSON it was.
    JSONDocument document;
    EXPECT_FALSE(document.Parse(restored.m_Events.GetEvent(0)->m_Data.c_str()).HasParseError());
    EXPECT_EQ(document["b"].GetInt(), 1);
}

TEST_F(SessionContainerTest, TheFolderNameIsTheSessionIdAndTheHeaderHash)
{
    for (int i = 0; i < 7; ++i)
    {
        SessionContainer other;
        other.m_ArchiveFolder = m_Folder.Path();
        Add(other, "{}");
    }
    const std::string header = "{\"appid\":\"x\"}";
    m_Container.m_SessionHeader.Set(header);
    Add(m_Container, "{}");
    EXPECT_EQ(m_Container.m_SessionId, 1700000000ull * 100000 + 7);
    EXPECT_EQ(m_Container.m_DataId >> 32, 1700000000u);
    ASSERT_TRUE(m_Container.Archive());
    uint64_t hash1 = 0x12345678;
    uint64_t hash2 = 0x12345678;
    SpookyHash::Hash128(header.data(), header.size(), &hash1, &hash2);
    char expected[64];
    snprintf(expected, sizeof(expected), "170000000000007.%08x", static_cast<unsigned>(hash1 & 0xFFFFFFFFu));
    EXPECT_EQ(m_Container.m_FolderName, expected);
    EXPECT_EQ(m_Folder.Read(m_Container.m_FolderName + "/s"), header);
    EXPECT_EQ(m_Folder.Read(m_Container.m_FolderName + "/e"), "{}\n");
    EXPECT_FALSE(m_Folder.Exists(m_Container.m_FolderName + "/g"));
}

TEST_F(SessionContainerTest, ArchivingAgainAfterAPurgeKeepsOnlyTheRemainingEvents)
{
    for (const char* data : {"{\"a\":1}", "{\"b\":2}", "{\"c\":3}"})
        Add(m_Container, data);
    ASSERT_TRUE(m_Container.Archive());
    m_Container.PurgeEvents(2);
    EXPECT_TRUE(m_Container.m_Dirty);
    ASSERT_TRUE(m_Container.Archive());
    EXPECT_EQ(m_Folder.Read(m_Container.m_FolderName + "/e"), "{\"c\":3}\n");
    EXPECT_FALSE(m_Container.m_Dirty);
}

TEST_F(SessionContainerTest, AnEmptyContainerArchivesNothingAndStaysDirty)
{
    m_Container.m_Dirty = true;
    EXPECT_FALSE(m_Container.Archive());
    EXPECT_TRUE(m_Container.m_Dirty);

    SessionContainer homeless;
    homeless.m_ArchiveFolder = m_Folder.Path("missing/parent");
    Add(homeless, "{}");
    EXPECT_FALSE(homeless.Archive());
    EXPECT_TRUE(homeless.m_Dirty);
}

TEST_F(SessionContainerTest, DataBlocksAreCompactJsonWithTheConfiguredNames)
{
    for (const char* data : {"{\"a\":1}", "", "{\"b\":2}", "{\"c\":3}"})
        Add(m_Container, data, data[0] == '{' && data[2] == 'b' ? 1 : 0);
    std::string body;
    size_t flagged = 9;
    EXPECT_EQ(m_Container.GetJsonDataBlock(3, "header", "events", body, flagged), 2u);
    EXPECT_EQ(body, "{\"events\":[{\"a\":1},{\"b\":2}]}");
    EXPECT_EQ(flagged, 1u);

    m_Container.m_SessionHeader.Set("{\"s\":true}");
    m_Container.GetJsonDataBlock(10, "hdr", "evs", body, flagged);
    EXPECT_EQ(body, "{\"hdr\":{\"s\":true},\"evs\":[{\"a\":1},{\"b\":2},{\"c\":3}]}");
}

TEST_F(SessionContainerTest, TheDeleteErrorBlockEscapesPathsAndNames)
{
    m_Container.m_ArchiveFolder = "/data/a \"quoted\"\\folder";
    m_Container.m_FolderName = "12.ab\ncd";
    m_Container.m_EventsFileResult = true;
    m_Container.m_HeaderFileLocked = true;
    m_Container.m_SessionHeader.Set("{\"s\":1}");
    std::string body;
    EXPECT_EQ(m_Container.GetDeleteErrorJsonDataBlock("header", "events", body), 1);
    JSONDocument document;
    ASSERT_FALSE(document.Parse(body.c_str()).HasParseError()) << body;
    EXPECT_EQ(body.rfind("{\"header\":{\"s\":1},\"events\":[{\"type\":\"error\",\"name\":\"delete_failed\"", 0), 0u)
        << body;
    const auto& params = document["events"][0]["custom_params"];
    EXPECT_STREQ(params["path"].GetString(), "/data/a \"quoted\"\\folder");
    EXPECT_STREQ(params["folder"].GetString(), "12.ab\ncd");
    const auto& files = params["files"];
    ASSERT_EQ(files.Size(), 2u);
    EXPECT_STREQ(files[0]["name"].GetString(), "e");
    EXPECT_EQ(files[0]["result"].GetInt(), 1);
    EXPECT_EQ(files[0]["locked"].GetInt(), 0);
    EXPECT_STREQ(files[1]["name"].GetString(), "s");
    EXPECT_EQ(files[1]["result"].GetInt(), 0);
    EXPECT_EQ(files[1]["locked"].GetInt(), 1);
}

TEST_F(SessionContainerTest, DispatchMarkAndDeletion)
{
    Add(m_Container, "{}");
    ASSERT_TRUE(m_Container.Archive());
    const std::string name = m_Container.m_FolderName;
    EXPECT_FALSE(SessionContainer::IsDispatched(m_Folder.Path(), name));
    SessionContainer::MarkAsDispatched(m_Folder.Path(), name);
    EXPECT_TRUE(SessionContainer::IsDispatched(m_Folder.Path(), name));
    EXPECT_TRUE(m_Container.DeleteArchive(name));
    EXPECT_FALSE(m_Folder.Exists(name));
}
