// The TCP face's script text.
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimScript.h"

#include <gtest/gtest.h>

namespace AppServerSim
{

TEST(SimScript, ReadsSettingsPhonesAndReplies)
{
    const std::string script = "# a session\n"
                               "sn DEV-1\n"
                               "time 1800000000\n"
                               "phone 13800138000 1234 S-1\n"
                               "phone 13900139000 9999\n"
                               "reply 13 14 0a03  # comment after the line\n"
                               "keyerr 11\n"
                               "privkey 0x0123456789abcdef\n"
                               "maxframe 200\n"
                               "split 3 15\n";
    SimSettings settings;
    std::string error;
    ASSERT_TRUE(ReadScriptSettings(script, settings, error)) << error;
    EXPECT_EQ(settings.deviceSn, "DEV-1");
    EXPECT_EQ(settings.serverTime, 1800000000);
    EXPECT_EQ(settings.fixedPrivateKey, 0x0123456789ABCDEFull);
    EXPECT_EQ(settings.maxFrameLength, 200);
    EXPECT_EQ(settings.splitBytes, 3u);
    EXPECT_EQ(settings.splitPauseMs, 15);
    // The command line's knobs go through the same reading and win over the script's.
    EXPECT_TRUE(ReadSetting({"privkey", "18446744073709551615"}, settings));
    EXPECT_EQ(settings.fixedPrivateKey, ~0ull);
    EXPECT_TRUE(ReadSetting({"split", "0", "0"}, settings));
    EXPECT_EQ(settings.splitBytes, 0u);
    EXPECT_FALSE(ReadSetting({"phone", "1", "2"}, settings));
    AppServer server(settings);
    ASSERT_TRUE(ApplyScript(script, server, error)) << error;
    ASSERT_NE(server.FindPhone("13800138000"), nullptr);
    EXPECT_EQ(server.FindPhone("13800138000")->session, "S-1");
    EXPECT_EQ(server.FindPhone("13900139000")->smsCode, "9999");
}

TEST(SimScript, RefusesMalformedLinesWithTheirNumber)
{
    const std::vector<std::string> bad = {"reply 13 14 0a0",
                                          "reply 13 14 zz",
                                          "reply 70000 14 00",
                                          "reply 13 -1 00",
                                          "phone 1",
                                          "keyerr x",
                                          "time -5",
                                          "sn",
                                          "listen 0.0.0.0",
                                          "reply 13 14",
                                          "keyerr 99999999999",
                                          "privkey",
                                          "privkey -1",
                                          "privkey 0x",
                                          "privkey 0xG1",
                                          "privkey 18446744073709551616",
                                          "maxframe 19",
                                          "maxframe 65536",
                                          "split 3",
                                          "split 3 -1",
                                          "split x 1",
                                          "split 1 2 3"};
    for (const std::string& line : bad)
    {
        SimSettings settings;
        std::string error;
        const std::string script = "sn A\n" + line + "\n";
        bool ok = ReadScriptSettings(script, settings, error);
        if (ok)
        {
            AppServer server(settings);
            ok = ApplyScript(script, server, error);
        }
        EXPECT_FALSE(ok) << line;
        EXPECT_EQ(error, "script line 2 is malformed") << line;
    }
}

} // namespace AppServerSim

namespace AppServerSim
{

TEST(SimScript, AccountModelLinesAndTheirMistakes)
{
    SimSettings settings;
    AppServer server(settings);
    std::string error;
    ASSERT_TRUE(ApplyScript("passport 138 acct 0 current key lock\n"
                            "passport 138 old 1\n"
                            "exam acct 0 1 1 1 1 2 0 2 138 a@b\n"
                            "exam other 12\n"
                            "record acct 0 1.2.3.4 S1 100 1 Phone\n",
                            server, error))
        << error;
    for (const char* line : {"passport 138 acct 2", "passport 138 acct 0 now", "passport 138", "exam acct x",
                             "exam acct 0 1 2", "record acct 0 1.2.3.4 S1 -5 1 Phone", "record acct 0 ip S1 1 1"})
    {
        AppServer other(settings);
        EXPECT_FALSE(ApplyScript(std::string(line) + "\n", other, error)) << line;
    }
    std::vector<SimFrame> out;
    EXPECT_TRUE(server.Accounts().Answer(13, "", "138", out));
    EXPECT_FALSE(server.Accounts().Answer(50, "", "138", out)); // a passport without an exam
    EXPECT_FALSE(server.Accounts().Answer(99, "", "138", out));
    EXPECT_EQ(out.size(), 1u);
}

} // namespace AppServerSim
