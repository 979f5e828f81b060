// The simulated server's portal tokens: a scripted passport's code and token, code 3 for a
// passport without a line, codes outside the schema's list carried as given, and a reported
// token recorded without reaching the log.
#include "MsgIntegral.pb.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimAuthTokens.h"
#include "tools/appserver-sim/SimScript.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>
#include <gtest/gtest.h>

namespace AppServerSim
{
namespace
{
std::string Query(const std::string& passport)
{
    MsgQueryAuthTokenC2S query;
    query.set_passport(passport);
    return query.SerializePartialAsString();
}

// The answer's code read straight from its bytes (field 2), so codes the enumeration does not
// list are seen as sent.
long long CodeOf(const std::string& payload)
{
    ::google::protobuf::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(payload.data()),
                                                static_cast<int>(payload.size()));
    for (uint32_t tag = in.ReadTag(); tag != 0; tag = in.ReadTag())
    {
        if (tag == (2 << 3))
        {
            uint64_t value = 0;
            in.ReadVarint64(&value);
            return static_cast<long long>(static_cast<int64_t>(value));
        }
        ::google::protobuf::internal::WireFormatLite::SkipField(&in, tag);
    }
    return -999;
}

TEST(SimAuthTokens, AnswersByPassportAndRecordsReports)
{
    AppServer server{SimSettings()};
    std::string error;
    ASSERT_TRUE(ApplyScript("authtoken hero01 0 tok-abc\nauthtoken alt02 4\nauthtoken bad03 7\n", server, error))
        << error;
    SimAuthTokens& tokens = server.AuthTokens();
    struct Case
    {
        const char* passport;
        long long code;
        const char* token;
    };
    for (const Case& c :
         {Case{"hero01", 0, "tok-abc"}, Case{"alt02", 4, ""}, Case{"bad03", 7, ""}, Case{"nobody", 3, ""}})
    {
        std::vector<SimFrame> out;
        std::string note;
        ASSERT_TRUE(tokens.Answer(SimAuthTokens::kQuery, Query(c.passport), out, note));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].id, SimAuthTokens::kAnswer);
        EXPECT_EQ(CodeOf(out[0].payload), c.code) << c.passport;
        MsgQueryAuthTokenS2C answer;
        answer.ParsePartialFromString(out[0].payload);
        EXPECT_EQ(answer.passport(), c.passport);
        EXPECT_EQ(answer.token(), c.token);
        EXPECT_EQ(note.find("tok-"), std::string::npos);
    }

    MsgSetAuthTokenC2S report;
    report.set_passport("alt02");
    report.set_token("fresh-token");
    std::vector<SimFrame> out;
    std::string note;
    ASSERT_TRUE(tokens.Answer(SimAuthTokens::kReport, report.SerializePartialAsString(), out, note));
    EXPECT_TRUE(out.empty()) << "a report has no answer";
    EXPECT_EQ(tokens.Reported().at("alt02"), "fresh-token");
    EXPECT_EQ(note, "token report for alt02");
    EXPECT_FALSE(tokens.Answer(54, "", out, note));
}

TEST(SimAuthTokens, MalformedLinesAreRefused)
{
    for (const char* line : {"authtoken\n", "authtoken p\n", "authtoken p x\n", "authtoken p 1 t extra\n"})
    {
        AppServer server{SimSettings()};
        std::string error;
        EXPECT_FALSE(ApplyScript(line, server, error)) << line;
    }
}
} // namespace
} // namespace AppServerSim
