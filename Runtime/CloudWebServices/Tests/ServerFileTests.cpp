#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/CloudWebServices/Tests/CloudServiceFixture.h"
#include "Runtime/CloudWebServices/WebRequest/WWW/WWWRestClient.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "tools/httptest/TestServer.h"

#include <filesystem>

namespace
{
using namespace CloudTesting;
using HttpTest::TestServer;

struct Delivery
{
    std::string fileName;
    std::string etag;
    bool modified;
    int status;
    bool operator==(const Delivery&) const = default;
};

void PrintTo(const Delivery& delivery, std::ostream* out)
{
    *out << delivery.fileName << " " << delivery.etag << " " << delivery.modified << " " << delivery.status;
}

std::vector<Delivery> s_Deliveries;

struct DownloadProbe : MonoObject
{
    void Done(MonoString* fileName, MonoString* etag, bool modified, int status)
    {
        s_Deliveries.push_back({fileName ? fileName->text : "null", etag ? etag->text : "null", modified, status});
    }
};

class ServerFileTest : public CloudServiceTest
{
protected:
    void SetUp() override
    {
        CloudServiceTest::SetUp();
        s_Deliveries.clear();
        m_ProbeClass = ManagedClassBuilder(m_TestImage, "Tests", "DownloadProbe")
                           .Parent(ClassNamed("System", "Object"))
                           .CppType<DownloadProbe>()
                           .Method<&DownloadProbe::Done>("Done");
        m_Probe = scripting_object_new(m_ProbeClass);
    }
    bool Fetch(const std::string& fileName, const std::string& path, const std::vector<std::string>& headers = {})
    {
        const size_t before = s_Deliveries.size();
        if (!m_Handler->SaveFileFromServer(fileName, m_Server.BaseURL() + path, headers, m_Probe, "Done"))
            return false;
        return FramesUntil([&] { return s_Deliveries.size() > before; });
    }
    std::string Saved(const std::string& fileName)
    {
        std::string text;
        m_Handler->RestoreDataFile(fileName, text);
        return text;
    }

    TestServer m_Server;
    MonoClass* m_ProbeClass = nullptr;
    ScriptingObjectPtr m_Probe = nullptr;
};
} // namespace

TEST_F(ServerFileTest, AnETagRevalidatesTheFileAndTheCallbackSaysWhetherItChanged)
{
    m_Server.ETagFile("/config.json", "{\"v\":1}", "\"e1\"");
    ASSERT_TRUE(Fetch("config.json", "/config.json"));
    ASSERT_TRUE(Fetch("config.json", "/config.json", {"If-None-Match", "\"e1\""}));
    EXPECT_EQ(Saved("config.json"), "{\"v\":1}") << "a 304 leaves the file as it was";
    m_Server.SetFile("/config.json", "{\"v\":2}", "\"e2\"");
    ASSERT_TRUE(Fetch("config.json", "/config.json", {"If-None-Match", "\"e1\""}));
    EXPECT_EQ(Saved("config.json"), "{\"v\":2}");
    EXPECT_EQ(s_Deliveries, (std::vector<Delivery>{{"config.json", "\"e1\"", true, 200},
                                                   {"config.json", "\"e1\"", false, 304},
                                                   {"config.json", "\"e2\"", true, 200}}));
    ASSERT_EQ(m_Server.Seen("/config.json").size(), 3u);
    EXPECT_EQ(TestServer::HeaderValue(m_Server.Seen("/config.json")[1], "If-None-Match"), "\"e1\"");
}

TEST_F(ServerFileTest, AFailureReportsItsStatusAndKeepsTheOldFile)
{
    ASSERT_TRUE(m_Handler->SaveFile("config.json", "kept"));
    m_Server.Fixed("/gone", 404, "not here");
    ASSERT_TRUE(Fetch("config.json", "/gone", {"If-None-Match", "\"e1\""}));
    EXPECT_EQ(s_Deliveries, (std::vector<Delivery>{{"config.json", "", true, 404}}));
    EXPECT_EQ(Saved("config.json"), "kept");
}

TEST_F(ServerFileTest, QueuedDownloadsRunOneAfterTheOtherInOrder)
{
    m_Server.ETagFile("/a", "A", "\"a\"");
    m_Server.ETagFile("/b", "B", "\"b\"");
    ASSERT_TRUE(m_Handler->SaveFileFromServer("a.txt", m_Server.BaseURL() + "/a", {}, m_Probe, "Done"));
    ASSERT_TRUE(m_Handler->SaveFileFromServer("b.txt", m_Server.BaseURL() + "/b", {}, m_Probe, "Done"));
    EXPECT_TRUE(m_Server.Seen("/b").empty()) << "the second waits for the first";
    ASSERT_TRUE(FramesUntil([&] { return s_Deliveries.size() == 2; }));
    EXPECT_EQ(s_Deliveries[0].fileName, "a.txt");
    EXPECT_EQ(s_Deliveries[1].fileName, "b.txt");
    EXPECT_EQ(Saved("a.txt"), "A");
    EXPECT_EQ(Saved("b.txt"), "B");
}

TEST_F(ServerFileTest, TheStatusIsTheStatusLinesNotAServerHeaderThatLooksLikeOne)
{
    m_Server.Fixed("/lying", 500, "broken", {{"Status", "HTTP/1.1 200 OK"}});
    ASSERT_TRUE(Fetch("config.json", "/lying"));
    ASSERT_EQ(s_Deliveries.size(), 1u);
    EXPECT_EQ(s_Deliveries[0].status, 500);

    WWWRestHeaderMap headers;
    unsigned status = 0;
    ParseHTTPHeaderString("Status: HTTP/1.1 503 unavailable\nStatus: HTTP/1.1 200 OK\nX-A: b\n", headers, status,
                          nullptr);
    EXPECT_EQ(status, 503u);
    EXPECT_EQ(headers["STATUS"], "HTTP/1.1 200 OK");
}

TEST_F(ServerFileTest, ABodyCutShortKeepsTheOldFile)
{
    ASSERT_TRUE(m_Handler->SaveFile("config.json", "kept"));
    m_Server.CloseMidBody("/cut", 1000, 100);
    ASSERT_TRUE(Fetch("config.json", "/cut"));
    EXPECT_EQ(Saved("config.json"), "kept");
    const std::string folder = m_Handler->GetServiceFolder();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().rfind("config.json.", 0), std::string::npos)
            << "a temporary stayed: " << entry.path();
}
