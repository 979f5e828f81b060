// The passport store on its own: lookups, the default passport, masked names, the list
// change events, and the cache file with its odd records and damaged files.
#include "game/AppLogic/AccountStoreFile.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/AppMain/GuiMainBottomPanel.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamData.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamDataManager.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/Tests/AccountStoreFixture.h"
#include "game/CppInterface/CppGuiEventHandler.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/CppInterface/CppMsgSender.h"

#include <gtest/gtest.h>

namespace PassportInfoMgrTests
{
namespace
{
using AppLogic::PassportInfoMgr;
using CppMsg::CppMsgPassportInfo;
using State = CppMsg::CppMsgPassportInfo_PassportState;

std::shared_ptr<CppMsgPassportInfo> Passport(const std::string& name, int state, bool current = false)
{
    auto info = std::make_shared<CppMsgPassportInfo>();
    info->passportName = name;
    info->state = static_cast<State>(state);
    info->bIsCurrPassport = current;
    return info;
}

CppMsg::CppMsgPassportInfoList List(std::vector<std::shared_ptr<CppMsgPassportInfo>> infos)
{
    CppMsg::CppMsgPassportInfoList list;
    list.infos = std::move(infos);
    return list;
}

// Events 47 and 80 in the order they came.
struct PassportEvents
{
    std::vector<int> seen;
    void OnReplaced() { seen.push_back(47); }
    void OnChanged() { seen.push_back(80); }
    PassportEvents()
    {
        MessageHelper::AddListener(MessageName::LoggedOutOrPassportsReplaced,
                                   MessageHandler<>::Bind<&PassportEvents::OnReplaced>(this));
        MessageHelper::AddListener(MessageName::PassportListChanged,
                                   MessageHandler<>::Bind<&PassportEvents::OnChanged>(this));
    }
    ~PassportEvents()
    {
        MessageHelper::RemoveListener(MessageName::LoggedOutOrPassportsReplaced,
                                      MessageHandler<>::Bind<&PassportEvents::OnReplaced>(this));
        MessageHelper::RemoveListener(MessageName::PassportListChanged,
                                      MessageHandler<>::Bind<&PassportEvents::OnChanged>(this));
    }
};

class PassportStoreTest : public AccountStoreTest
{
protected:
    void SetUp() override
    {
        AccountStoreTest::SetUp();
        PassportInfoMgr::SetGameTimeSourceForTests([this] { return gameTime; });
    }
    void TearDown() override
    {
        Singleton<PassportInfoMgr>::Release();
        Singleton<AppLogic::MainScene::AppSafetyCheck::PassportExamDataManager>::Release();
        PassportInfoMgr::SetGameTimeSourceForTests(nullptr);
        VqSingleton<CppInterface::CppGuiEventHandler>::DestroyInstance();
        VqSingleton<CppInterface::CppMsgReceiver>::DestroyInstance();
        VqSingleton<CppInterface::CppMsgSender>::DestroyInstance();
        AccountStoreTest::TearDown();
    }
    static PassportInfoMgr& Store() { return *Singleton<PassportInfoMgr>::Get(); }
    static void Restart() { Singleton<PassportInfoMgr>::Release(); }
    std::string CacheFile() const { return Persistent() + "/" + kAccount + "/" + PassportInfoMgr::kFileName; }
    static std::string Hex(const std::string& bytes)
    {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string text;
        for (unsigned char c : bytes)
            text += {kDigits[c >> 4], kDigits[c & 15]};
        return text;
    }
    static std::string Element(int position, int length, const std::string& data)
    {
        return "<" + std::to_string(position) + "><Length>" + std::to_string(length) + "</Length><Data>" + data +
               "</Data></" + std::to_string(position) + ">";
    }

    float gameTime = 5.0f;
};

TEST_F(PassportStoreTest, LookupsAndTheDefaultPassport)
{
    struct Case
    {
        std::vector<std::shared_ptr<CppMsgPassportInfo>> list;
        const char* expected; // empty: none
    };
    const Case cases[] = {
        {{Passport("a", 0), Passport("b", 0, true)}, "b"},
        {{Passport("a", 1), Passport("b", 1, true), Passport("c", 0)}, "c"}, // after the current
        {{Passport("a", 0), Passport("b", 1, true)}, "a"},                   // before the current
        {{Passport("a", 1), Passport("b", 1, true)}, ""},
        {{Passport("a", 0)}, "a"},
        {{}, ""},
    };
    for (const Case& c : cases)
    {
        Store().ClearInfo();
        for (const auto& info : c.list)
            Store().AddInfo(info);
        const auto found = Store().GetDefaultPassport();
        EXPECT_EQ(found ? *found->passportName : std::string(), c.expected);
    }
    Store().ClearInfo();
    Store().AddInfo(Passport("a", 0));
    Store().AddInfo(Passport("b", 0, true));
    Store().AddInfo(Passport("b", 1)); // a second entry of the name: the first wins
    EXPECT_EQ(Store().GetCurrPassportName(), "b");
    EXPECT_EQ(Store().GetInfo("b")->state, State::PASSPORT_VALID);
    EXPECT_EQ(Store().GetInfo("B"), nullptr);
    EXPECT_EQ(Store().GetInfo(2)->state, State::PASSPORT_INVALID);
    EXPECT_EQ(Store().GetInfo(3), nullptr);
    EXPECT_EQ(Store().GetInfo(-1), nullptr);
    EXPECT_TRUE(Store().HavePassportInfoOnServer());
    Store().ClearInfo();
    EXPECT_EQ(Store().GetCurrPassportName(), "");
    EXPECT_FALSE(Store().HavePassportInfoOnServer());
    Store().SetHavePassportInfoOnServer(true);
    EXPECT_TRUE(Store().HavePassportInfoOnServer());
    Store().ReflashPassportInfo(std::make_shared<CppMsg::CppMsgPassportInfoList>());
    EXPECT_FALSE(Store().HavePassportInfoOnServer()); // every list clears the flag
}

TEST_F(PassportStoreTest, NamesAreMaskedByTheirUtf16Units)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"a", "*"},
        {"ab", "a*"},
        {"abc", "a*c"},
        {"abcd", "ab*d"},
        {"abcdefg", "ab***fg"},
        {"\xe5\xbc\xa0\xe4\xb8\x89", "\xe5\xbc\xa0*"},   // two CJK characters
        {"\xf0\x9f\x98\x80xy", "\xf0\x9f\x98\x80*y"},    // a pair counts two units
        {"ab\xf0\x9f\x98\x80z", "ab*\xf0\x9f\x98\x80z"}, // a cut through a pair keeps it
        // A name that is no UTF-8 shows replacement characters, never an empty row.
        {"\xff\xfe\xfd", "\xEF\xBF\xBD*\xEF\xBF\xBD"},
        {"<b>", "<\xE2\x80\x8B*>"}, // shown as "<*>", with no tag able to form
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(PassportInfoMgr::TransForShow(name), shown) << name;
}

TEST_F(PassportStoreTest, ANewCurrentPassportSendsTheDisconnectBeforeTheChange)
{
    PassportEvents events;
    Store().ReflashPassportInfo(std::make_shared<CppMsg::CppMsgPassportInfoList>(List({Passport("a", 0, true)})));
    EXPECT_EQ(events.seen, (std::vector<int>{80})); // the first list after start: no 47
    Store().ReflashPassportInfo(std::make_shared<CppMsg::CppMsgPassportInfoList>(List({Passport("a", 0, true)})));
    Store().ReflashPassportInfo(std::make_shared<CppMsg::CppMsgPassportInfoList>(List({Passport("b", 0, true)})));
    Store().ReflashPassportInfo(std::make_shared<CppMsg::CppMsgPassportInfoList>(List({Passport("b", 0)})));
    EXPECT_EQ(events.seen, (std::vector<int>{80, 80, 47, 80, 80}));
}

TEST_F(PassportStoreTest, APassportToBindAgainMarksItsSafetyCheck)
{
    auto& exams = *Singleton<AppLogic::MainScene::AppSafetyCheck::PassportExamDataManager>::Get();
    Store().SetInfos(List({Passport("a", 0)}));
    NetMsg::MsgPassportExamS2C reply;
    reply.passport = "a";
    exams.SaveCheckResult(reply);
    EXPECT_FALSE(exams.IsNeedCheck("a"));
    Store().SetInfos(List({Passport("a", 1)}));
    EXPECT_TRUE(exams.GetExamData("a")->needCheckAgain);
}

TEST_F(PassportStoreTest, RecordsThatTextWouldMangleComeBackFromTheCache)
{
    std::vector<std::shared_ptr<CppMsgPassportInfo>> infos = {
        Passport(std::string("ab \0", 4), 0), // the record ends in 0x20 0x00
        Passport("x\r", 1, true),             // ends in 0x0D
        Passport("abc", 0),                   // five bytes: an odd length
        Passport(std::string("\x01\x7f<&>", 5), 0),
    };
    infos[3]->bHadSecurityKey = true;
    infos[3]->bGameLock = true;
    Store().SetInfos(List(infos));
    ASSERT_TRUE(std::filesystem::exists(CacheFile()));
    EXPECT_NE(Read(CacheFile()).find("<Length>5</Length>"), std::string::npos);

    Restart();
    Store().LoadInfoFromFile();
    ASSERT_EQ(Store().GetBingPassportCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        const auto& read = *Store().GetInfo(i);
        EXPECT_EQ(read.passportName, infos[i]->passportName) << i;
        EXPECT_EQ(read.state, infos[i]->state) << i;
        EXPECT_EQ(read.bIsCurrPassport, infos[i]->bIsCurrPassport) << i;
        EXPECT_EQ(read.bHadSecurityKey, infos[i]->bHadSecurityKey) << i;
        EXPECT_EQ(read.bGameLock, infos[i]->bGameLock) << i;
    }
    // A record's text is its bytes two hex digits each.
    int length = 0;
    EXPECT_EQ(Store().SerializeInfo(Passport("abc", 0).get(), length), "0a03616263");
    EXPECT_EQ(length, 5);
    EXPECT_EQ(Store().SerializeInfo(nullptr, length), "");
    EXPECT_EQ(length, 0);
    // A record too large for the length element is not cached.
    EXPECT_EQ(Store().SerializeInfo(Passport(std::string(40000, 'n'), 0).get(), length), "");
    EXPECT_EQ(length, 0);
}

TEST_F(PassportStoreTest, DamagedCacheFilesLoadWhatIsWhole)
{
    const std::string a = Hex(std::string("\x0a\x01"
                                          "a",
                                          3));
    const std::string b = Hex(std::string("\x0a\x01"
                                          "b",
                                          3));
    struct Case
    {
        std::string body;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"<Count>3</Count>" + Element(0, 3, a) + Element(2, 3, b), {"a", "b"}}, // position 1 missing
        {"<Count>1</Count>" + Element(0, 3, a) + Element(1, 3, b), {"a"}},      // beyond the count
        {"<Count>2147483647</Count>" + Element(5, 3, b), {"b"}},                // a huge count costs nothing
        {Element(0, 3, a), {}},                                                 // no count
        {"<Count>x</Count>" + Element(0, 3, a), {}},
        {"<Count>4</Count>" + Element(0, 3, a.substr(1)) + Element(1, 3, "0a01zz") + Element(2, 4, b) +
             Element(3, 0, b),
         {}}, // odd text, a non-hex digit, fewer bytes than the length, a length of 0
        {"<Count>2</Count>" + Element(0, -1, a) + "<01><Length>3</Length><Data>" + b + "</Data></01>", {}},
        {"<Count>2</Count>" + Element(0, 2, a) + Element(1, 3, Hex("\xff\xff\xff")), {}}, // do not decode
        {"<Count>1</Count><0><Data>" + a + "</Data></0>", {}},                            // no length
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        std::vector<std::string> names;
        for (const auto& info : Store().ReadDocument(AppLogic::AccountStoreFile::Parse(
                 "<passportcache>" + c.body + "</passportcache>", PassportInfoMgr::kRootName, "test")))
            names.push_back(*info->passportName);
        EXPECT_EQ(names, c.names);
    }
    // A file of another root is kept aside and the list stays empty.
    Write(CacheFile(), "<Other><Count>1</Count>" + Element(0, 3, a) + "</Other>");
    Store().LoadInfoFromFile();
    EXPECT_EQ(Store().GetBingPassportCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(CacheFile() + ".unreadable"));
}

TEST_F(PassportStoreTest, TheSameLoginAgainReadsNoCacheAnotherReadsItsOwn)
{
    Store().SetInfos(List({Passport("a", 0, true)}));
    Store().ClearInfo(); // the logout
    Store().LoadInfoFromFile();
    EXPECT_EQ(Store().GetBingPassportCount(), 1); // first load for this login
    Store().ClearInfo();
    Store().LoadInfoFromFile();
    EXPECT_EQ(Store().GetBingPassportCount(), 0); // the same login: until the server answers

    SetAccount("13900000000");
    Store().LoadInfoFromFile(); // another login: its own (not yet written) file
    EXPECT_EQ(Store().GetBingPassportCount(), 0);
    Store().SetInfos(List({Passport("other", 0)}));
    SetAccount(kAccount);
    Store().LoadInfoFromFile();
    ASSERT_EQ(Store().GetBingPassportCount(), 1);
    EXPECT_EQ(*Store().GetInfo(0)->passportName, "a");
    SetAccount("");
    Store().LoadInfoFromFile(); // no login: the list stays
    EXPECT_EQ(Store().GetBingPassportCount(), 1);
}

TEST_F(PassportStoreTest, AChangeOfTheCurrentPassportReopensTheGameView)
{
    GuiMainBottomPanel::SetRememberedGameDlg(static_cast<AppLogic::EnumSubDlg>(22));
    auto failed = std::make_shared<CppMsg::CppMsgStrInfo>();
    failed->infos = {"11", "busy"};
    Store().OnChangeDefaultPassportResult(failed);
    EXPECT_EQ(GuiMainBottomPanel::RememberedGameDlg(), static_cast<AppLogic::EnumSubDlg>(22));
    auto success = std::make_shared<CppMsg::CppMsgStrInfo>();
    success->infos = {"success"};
    Store().OnChangeDefaultPassportResult(success);
    EXPECT_EQ(GuiMainBottomPanel::RememberedGameDlg(), AppLogic::EnumSubDlg::GameMain);
    EXPECT_EQ(dialogs->lines, (std::vector<std::string>{"closewait", "closewait"}));
}
} // namespace
} // namespace PassportInfoMgrTests
