// The stored login ("LoginInfo.cfg") and the frame signature.
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/Base/BaseFunc.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"
#include "LogicCpp/Platform/Ios/DeviceUID.h"
#include "LogicCpp/Platform/Ios/PlatFormDiff.h"
#include "LogicCpp/Plugin/NetCryptor/Des.h"
#include "LogicCpp/Plugin/NetCryptor/md5.h"
#include "LogicCpp/Tests/LogicTestFixture.h"
#include "MsgCommon.pb.h"

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

namespace LogicCpp
{

namespace
{
const char* const kSerial = "F3B2C1D0-AAAA-4BBB-8CCC-0123456789AB";

class StoredLoginTest : public LogicTest
{
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        DeviceUID::SetVendorIdSourceForTests([] { return std::string(kSerial); });
        Singleton<AppManager>::Instance()->SetPersistentDataPath(Folder().c_str());
        Singleton<LogModule>::Instance()->SetLogFilePath(Folder());
        Login()->Init();
        DrainBridge();
    }

    static AppLoginMgr* Login() { return Singleton<AppLoginMgr>::Instance(); }
    std::string Path() const { return Folder() + "/LoginInfo.cfg"; }

    // The key piece the last save handed to the behaviours (bridge id 119).
    static std::string SavedKeyPiece()
    {
        std::string piece;
        for (const BridgeRecordCopy& record : DrainBridge())
        {
            CppMsgKeyBytesPair pair;
            EXPECT_EQ(record.id, 119);
            EXPECT_TRUE(pair.ParseFromString(record.payload));
            EXPECT_EQ(pair.strkey(), "deskey");
            piece = pair.bytesvalue();
        }
        return piece;
    }

    // A new run: fresh login manager, which asks for the piece and gets it back.
    static void Restart(const std::string& piece)
    {
        Singleton<AppLoginMgr>::ResetForTests();
        Login()->Init();
        std::vector<BridgeRecordCopy> requests = DrainBridge();
        EXPECT_EQ(requests.size(), 1u);
        Login()->ReceiveDestKey(piece);
    }

    // A file written independently of the library's encoder.
    static std::string CraftFile(const std::string& plain, const std::string& key, int lengthByte)
    {
        std::string file(256, '\0');
        if (!plain.empty())
            Using_DES(file.data(), plain.data(), static_cast<long>(plain.size()), static_cast<int>(key.size()),
                      key.data(), false);
        file[254] = static_cast<char>(lengthByte);
        return file;
    }

    static std::string KeyFor(const std::string& piece) { return std::string(kSerial) + piece + "q7Vd"; }
};
} // namespace

TEST_F(StoredLoginTest, SavedLoginComesBackInTheNextRun)
{
    Login()->SetPhoneNo("13800138000");
    ASSERT_TRUE(Login()->SetSession("5f2c9e0b7a41"));
    std::string piece = SavedKeyPiece();
    ASSERT_FALSE(piece.empty());
    for (char c : piece)
        EXPECT_TRUE(c >= '0' && c <= '9');

    std::string file = ReadFile(Path());
    ASSERT_EQ(file.size(), 256u);
    std::string plain = "5f2c9e0b7a41|13800138000";
    EXPECT_EQ(file[254], static_cast<char>(plain.size()));
    EXPECT_EQ(static_cast<unsigned char>(file[252]), piece.size());
    EXPECT_EQ(file[253], 0);
    EXPECT_EQ(file[255], 0);
    EXPECT_EQ(file.substr(24, 252 - 24), std::string(252 - 24, '\0'));
    EXPECT_EQ(file.substr(0, 24), CraftFile(plain, KeyFor(piece), 0).substr(0, 24));
    struct stat info = {};
    ASSERT_EQ(stat(Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    Restart(piece);
    EXPECT_EQ(Login()->GetSession(), "5f2c9e0b7a41");
    EXPECT_EQ(Login()->GetPhoneNo(), "13800138000");
    EXPECT_TRUE(Login()->IsHaveLocalLoginInfo());
}

// Half of the stored login's key travels to the behaviours: once they have taken it, the
// bridge queue and its serialisation area keep no copy of it.
TEST_F(StoredLoginTest, TheKeyPieceLeavesNoCopyInTheBridgeOnceTaken)
{
    Login()->SetPhoneNo("13800138000");
    ASSERT_TRUE(Login()->SetSession("5f2c9e0b7a41"));
    CSharpMsgSender* sender = Singleton<CSharpMsgSender>::Instance();
    ASSERT_GT(sender->GetReqBufSize(), 0);
    const std::vector<BridgeRecordCopy> records = DrainBridge();
    ASSERT_EQ(records.size(), 1u);
    CppMsgKeyBytesPair pair;
    ASSERT_TRUE(pair.ParseFromString(records[0].payload));
    ASSERT_FALSE(pair.bytesvalue().empty());
    // The key piece as the record carries it: field 2, its length, its digits.
    const std::string carried = std::string{0x12, static_cast<char>(pair.bytesvalue().size())} + pair.bytesvalue();
    EXPECT_NE(records[0].payload.find(carried), std::string::npos);
    EXPECT_FALSE(sender->HoldsBytesForTests(carried));
}

// The signing area holds the session of the last signed frame: a logout, a kick or a new login
// takes that copy with it.
TEST_F(StoredLoginTest, TheSessionLeavesTheSigningAreaWithTheLogin)
{
    const std::string session = "5f2c9e0b7a41";
    Login()->SetPhoneNo("13800138000");
    ASSERT_TRUE(Login()->SetSession(session));
    const unsigned char payload[] = {1, 2, 3};
    Login()->GenMd5(payload, sizeof(payload), 9);
    EXPECT_TRUE(Login()->SignAreaHoldsForTests(session));
    ASSERT_TRUE(Login()->Clear());
    EXPECT_FALSE(Login()->SignAreaHoldsForTests(session));
    EXPECT_EQ(Login()->GetSession(), "");

    ASSERT_TRUE(Login()->SetSession(session));
    Login()->GenMd5(payload, sizeof(payload), 9);
    ASSERT_TRUE(Login()->SetSession("a1b2c3d4e5f6"));
    EXPECT_FALSE(Login()->SignAreaHoldsForTests(session));
    DrainBridge();
}

TEST_F(StoredLoginTest, ClearKeepsThePhoneNumberButNoLogin)
{
    Login()->SetPhoneNo("13800138000");
    ASSERT_TRUE(Login()->SetSession("abc"));
    ASSERT_TRUE(Login()->Clear());
    std::string piece = SavedKeyPiece();
    std::string expected = CraftFile("|13800138000", KeyFor(piece), 12);
    expected[252] = static_cast<char>(piece.size());
    EXPECT_EQ(ReadFile(Path()), expected);
    Restart(piece);
    EXPECT_EQ(Login()->GetSession(), "");
    EXPECT_EQ(Login()->GetPhoneNo(), "13800138000");
    EXPECT_FALSE(Login()->IsHaveLocalLoginInfo());
}

TEST_F(StoredLoginTest, KeyPieceArrivingAsBytesSettingLoadsTheLogin)
{
    AppStart();
    WriteFile(Path(), CraftFile("sess|13912345678", KeyFor(""), 16));
    CppMsgKeyBytesPair pair;
    pair.set_strkey("deskey");
    pair.set_bytesvalue("");
    std::string bytes = pair.SerializeAsString();
    SendReqToCpp(8, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<short>(bytes.size()));
    EXPECT_EQ(Login()->GetSession(), "sess");
    EXPECT_EQ(Login()->GetPhoneNo(), "13912345678");
}

TEST_F(StoredLoginTest, CorruptFilesAreRefusedAndTheFileIsKept)
{
    struct Case
    {
        const char* name;
        std::string file;
        const char* session; // after loading over "old" / "13000000000"
        const char* phone;
    };
    const std::string key = KeyFor("77");
    const Case cases[] = {
        {"good", CraftFile("s|13800138000", key, 13), "s", "13800138000"},
        {"twelve digits", CraftFile("s|138001380001", key, 14), "s", "138001380001"},
        {"ten digits", CraftFile("s|1380013800", key, 12), "", ""},
        {"a letter", CraftFile("s|1380013800a", key, 13), "", ""},
        {"two separators", CraftFile("a|b|13800138000", key, 15), "", ""},
        {"no separator", CraftFile("s13800138000", key, 12), "old", "13000000000"},
        {"length byte zero", CraftFile("s|13800138000", key, 0), "old", "13000000000"},
        {"length byte negative", CraftFile("s|13800138000", key, 0x80), "old", "13000000000"},
        {"length byte cuts the phone", CraftFile("s|13800138000", key, 9), "", ""},
        {"truncated", CraftFile("s|13800138000", key, 13).substr(0, 100), "old", "13000000000"},
        {"empty", std::string(), "old", "13000000000"},
        // The cipher keys on the first 8 key bytes, here the serial's: another device's file.
        {"other device", CraftFile("s|13800138000", "00000000" + KeyFor("77"), 13), nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        Login()->SetPhoneNo("13000000000");
        ASSERT_TRUE(Login()->SetSession("old"));
        DrainBridge();
        WriteFile(Path(), c.file);
        Login()->ReceiveDestKey("77");
        if (c.session != nullptr)
        {
            EXPECT_EQ(Login()->GetSession(), c.session) << c.name;
            EXPECT_EQ(Login()->GetPhoneNo(), c.phone) << c.name;
        }
        else
        {
            EXPECT_FALSE(Login()->IsHaveLocalLoginInfo() && Login()->GetPhoneNo() == "13800138000") << c.name;
        }
        EXPECT_EQ(ReadFile(Path()), c.file) << c.name;
        EXPECT_TRUE(DrainBridge().empty()) << c.name;
    }
}

TEST_F(StoredLoginTest, MissingFileIsNoLoginAndNoError)
{
    Login()->ReceiveDestKey("1");
    EXPECT_FALSE(Login()->IsHaveLocalLoginInfo());
    EXPECT_EQ(ReadFile(Folder() + "/CppError_" + std::string(GetSysTimeStr("%Y%m%d")) + ".log"), "");
}

TEST_F(StoredLoginTest, LongLoginsWrittenButUnreadableAndOverlongOnesRefused)
{
    Login()->SetPhoneNo("13800138000");
    ASSERT_TRUE(Login()->SetSession("keep"));
    std::string piece = SavedKeyPiece();
    std::string good = ReadFile(Path());

    // 128 to 248 bytes: written as the format allows, read back as no login.
    ASSERT_TRUE(Login()->SetSession(std::string(200, 's')));
    std::string longPiece = SavedKeyPiece();
    EXPECT_LT(static_cast<signed char>(ReadFile(Path())[254]), 0);
    Restart(longPiece);
    EXPECT_EQ(Login()->GetSession(), "");

    // Beyond 248 bytes the ciphertext would reach the length bytes: refused, nothing changes.
    WriteFile(Path(), good);
    Login()->SetPhoneNo("13800138000");
    EXPECT_FALSE(Login()->SetSession(std::string(237, 's'))); // 237 + 1 + 11 = 249
    EXPECT_EQ(ReadFile(Path()), good);
    EXPECT_TRUE(DrainBridge().empty());
    Restart(piece);
    EXPECT_EQ(Login()->GetSession(), "keep");
}

TEST_F(StoredLoginTest, FailedSaveIsReportedAndKeepsThePreviousFileAndPiece)
{
    Login()->SetPhoneNo("13800138000");
    ASSERT_TRUE(Login()->SetSession("keep"));
    std::string piece = SavedKeyPiece();
    std::string good = ReadFile(Path());

    // A file-size limit below 256 bytes makes the write itself fail.
    signal(SIGXFSZ, SIG_IGN);
    rlimit previous = {};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    bool saved = Login()->SetSession("newer");
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(Path()), good);
    EXPECT_TRUE(DrainBridge().empty());

    Restart(piece);
    EXPECT_EQ(Login()->GetSession(), "keep");

    // A folder that does not exist fails the same way.
    Singleton<AppManager>::Instance()->SetPersistentDataPath((Folder() + "/missing").c_str());
    EXPECT_FALSE(Login()->Clear());
    EXPECT_TRUE(DrainBridge().empty());
}

TEST_F(StoredLoginTest, SettingThePhoneNumberAloneWritesNothing)
{
    Login()->SetPhoneNo("13800138000");
    EXPECT_EQ(ReadFile(Path()), "");
    EXPECT_TRUE(DrainBridge().empty());
}

TEST_F(StoredLoginTest, SignatureCoversPayloadIdSessionSerialAndTimeStamps)
{
    auto expected = [](const std::string& payload, short id, const std::string& session, int64_t server, int64_t client)
    {
        std::string input = payload;
        input += static_cast<char>(id & 0xFF);
        input += static_cast<char>((id >> 8) & 0xFF);
        input += session;
        input += kSerial;
        for (int64_t stamp : {server, client})
            for (int i = 0; i < 8; ++i)
                input += static_cast<char>(static_cast<uint64_t>(stamp) >> (8 * i));
        MD5 md5;
        return std::string(
            reinterpret_cast<const char*>(
                md5.GetMd5(reinterpret_cast<const unsigned char*>(input.data()), static_cast<unsigned>(input.size()))),
            16);
    };
    auto actual = [](const std::string& payload, short id)
    {
        return std::string(
            reinterpret_cast<const char*>(Login()->GenMd5(reinterpret_cast<const unsigned char*>(payload.data()),
                                                          static_cast<int>(payload.size()), id)),
            16);
    };
    // Before the key exchange and any login: zero time stamps, no session.
    EXPECT_EQ(actual("\x0a\x03"
                     "abc",
                     4),
              expected("\x0a\x03"
                       "abc",
                       4, "", 0, 0));
    Login()->SetPhoneNo("13800138000");
    ASSERT_TRUE(Login()->SetSession("sess"));
    Login()->SetServerTimeStamp(-2);
    Login()->SetClientTimeStamp(1700000000);
    EXPECT_EQ(actual("", -3), expected("", -3, "sess", -2, 1700000000));
    std::string large(4000, 'p');
    EXPECT_EQ(actual(large, 36), expected(large, 36, "sess", -2, 1700000000));
}

} // namespace LogicCpp
