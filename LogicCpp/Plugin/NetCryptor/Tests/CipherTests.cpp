/*
 * Checks the stream ciphers against stored answers and then the cipher table through its
 * free-function entry points. Most tests run one fixed plain text, long enough to pass the wrap of
 * the 16-bit stream position, through a cipher and compare selected bytes or the whole buffer.
 * Since a cipher remembers its position, the order of calls within a test matters: the stored
 * answers hold only for a cipher that has not enciphered anything yet or has been rewound.
 */
#include "LogicCpp/Base/BaseFunc.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Network/WireSettings.h"
#include "LogicCpp/Plugin/NetCryptor/EncryptorTable.h"
#include "LogicCpp/Plugin/NetCryptor/NetCryptor.h"
#include "LogicCpp/Tests/LogicTestFixture.h"

#include <cstring>
#include <vector>

namespace LogicCpp
{

namespace
{
// One expected byte: the offset in the enciphered Plain() stream and the value there. It is
// declared ahead of the include below, whose tables are made of it.
struct CipherAnswer
{
    int position;
    unsigned char cipher;
};
#include "LogicCpp/Plugin/NetCryptor/Tests/CipherVectors.inc"

constexpr unsigned int kServerCode1 = 0x9E3779B9u;
constexpr unsigned int kServerCode2 = 0x7F4A7C15u;
constexpr unsigned int kChangeCode = 0x1234ABCDu;
// Two bytes more than the 65536 positions a 16-bit counter can hold, so the last two bytes are
// enciphered after the wrap.
constexpr int kStream = 65538;

// A repeatable pattern, 3, 10, 17 and so on modulo 256. As 7 is odd, each run of 256 bytes
// contains every byte value once.
std::vector<unsigned char> Plain()
{
    std::vector<unsigned char> bytes(kStream);
    for (int i = 0; i < kStream; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 7 + 3);
    return bytes;
}

// Releases the cipher when the scope ends, including when a failed ASSERT leaves the test early.
// It must not be copied, since both copies would release the same cipher.
struct Owned
{
    explicit Owned(IEncryptor* c) : cipher(c) {}
    ~Owned() { cipher->Release(); }
    IEncryptor* cipher;
};

// Expects a cipher at encrypt position 0 and leaves it at position 2, because 65538 bytes wrap
// around once.
template<size_t N>
void ExpectAnswers(IEncryptor* cipher, const CipherAnswer (&answers)[N])
{
    std::vector<unsigned char> data = Plain();
    // Uneven pieces: the stream must not depend on how the caller splits it.
    int at = 0;
    // The pieces add up to 65538. The third covers positions 255 to 257, where the low byte wraps
    // and the high byte steps up, and the last crosses 65536.
    for (int piece : {1, 254, 3, 65000, 280})
    {
        cipher->Encrypt(data.data() + at, piece);
        at += piece;
    }
    ASSERT_EQ(at, kStream);
    for (const CipherAnswer& answer : answers)
        EXPECT_EQ(data[static_cast<size_t>(answer.position)], answer.cipher) << "position " << answer.position;
}

using CipherTest = LogicTest;
} // namespace

TEST_F(CipherTest, KnownAnswersOfTheReference)
{
    Owned byDefault(CreateDefaultCryptor());
    ExpectAnswers(byDefault.cipher, kDefaultAnswers);
    Owned server(CreateServeCryptor(kServerCode1, kServerCode2));
    ExpectAnswers(server.cipher, kServerAnswers);
    Owned changed(CreateServeCryptor(kServerCode1, kServerCode2));
    // Applied before the first byte, so the stored answers describe a stream under the changed
    // tables from its start.
    changed.cipher->ChangeCode(kChangeCode);
    ExpectAnswers(changed.cipher, kChangedAnswers);
}

TEST_F(CipherTest, DefaultSeedComesFromTheWireSettings)
{
    const unsigned char* s = kDefaultCipherSeed;
    Owned direct(CreateCryptor(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]));
    ExpectAnswers(direct.cipher, kDefaultAnswers);
    // Index 3 is the start value of the first group, so the very first entry of t0 differs and one
    // byte is enough to tell the ciphers apart.
    GetWireSettings().defaultCipherSeed[3] ^= 1;
    Owned other(CreateDefaultCryptor());
    unsigned char a = 0, b = 0;
    // ExpectAnswers left this cipher at position 2; both must be at position 0 for a fair
    // comparison.
    direct.cipher->Init();
    direct.cipher->Encrypt(&a, 1);
    other.cipher->Encrypt(&b, 1);
    EXPECT_NE(a, b);
}

TEST_F(CipherTest, DecryptInPiecesInvertsEncrypt)
{
    Owned cipher(CreateServeCryptor(kServerCode1, kServerCode2));
    const std::vector<unsigned char> plain = Plain();
    std::vector<unsigned char> data = plain;
    // The same cipher can decipher its own output because its decrypt position is still 0.
    cipher.cipher->Encrypt(data.data(), kStream);
    EXPECT_NE(data, plain);
    int at = 0;
    // Split differently from the encryption, which ran in one piece; the pieces again add up to
    // 65538.
    for (int piece : {7, 1, 300, 65230})
    {
        cipher.cipher->Decrypt(data.data() + at, piece);
        at += piece;
    }
    EXPECT_EQ(data, plain);
}

TEST_F(CipherTest, PositionsAreSeparateAndShortLengthsDoNothing)
{
    Owned a(CreateDefaultCryptor());
    Owned b(CreateDefaultCryptor());
    unsigned char first[4] = {1, 2, 3, 4}, second[4] = {1, 2, 3, 4};
    // Neither call may change the bytes or advance the position; the comparison with b further
    // down would reveal a moved position.
    a.cipher->Encrypt(first, 0);
    a.cipher->Encrypt(first, -3);
    EXPECT_EQ(memcmp(first, second, 4), 0);
    // Deciphering on one cipher must not move its encrypt position.
    unsigned char scratch[9] = {};
    a.cipher->Decrypt(scratch, 9);
    a.cipher->Encrypt(first, 4);
    // Rencrypt on an untouched cipher has to match Encrypt on a, which shows both that the two
    // methods agree and that a was still at position 0.
    b.cipher->Rencrypt(second, 4);
    EXPECT_EQ(memcmp(first, second, 4), 0);
}

TEST_F(CipherTest, ChangeCodeTouchesOnlyTheTablesItsHalvesSelect)
{
    CServerCryptor* base = static_cast<CServerCryptor*>(CreateServeCryptor(kServerCode1, kServerCode2));
    Owned owner(base);
    CServerCryptor* copy = static_cast<CServerCryptor*>(base->Duplicate());
    Owned copyOwner(copy);
    // Both squares are 0, so the XOR changes nothing and the whole state stays equal.
    copy->ChangeCode(0u);
    EXPECT_EQ(memcmp(&copy->State(), &base->State(), sizeof(CryptorState)), 0);
    copy->ChangeCode(0x00000003u); // high half 0: T1 stays
    EXPECT_NE(memcmp(copy->State().t0, base->State().t0, 256), 0);
    EXPECT_EQ(memcmp(copy->State().t1, base->State().t1, 256), 0);
    // As t2 is the XOR of t0 and t1, a change in t0 alone must show up here. In t3 the AND could
    // hide it, so that table is not checked.
    EXPECT_NE(memcmp(copy->State().t2, base->State().t2, 256), 0);
    // A duplicate carries the changed tables and the positions.
    unsigned char skip[5] = {};
    copy->Encrypt(skip, 5);
    CServerCryptor* twin = static_cast<CServerCryptor*>(copy->Duplicate());
    Owned twinOwner(twin);
    EXPECT_EQ(memcmp(&twin->State(), &copy->State(), sizeof(CryptorState)), 0);
    EXPECT_EQ(twin->State().encryptPos, 5);
    // Changing the code alters the tables but not the codes recorded at creation.
    EXPECT_EQ(twin->Code1(), kServerCode1);
}

TEST_F(CipherTest, TableSlotsThroughTheEntryPoints)
{
    EXPECT_EQ(GetEncryptorIndex(), 0);
    EXPECT_EQ(GetEncryptorIndex(), 1);
    unsigned char data[3] = {5, 6, 7};
    Encrypt(0, data, 3); // an empty slot leaves the data alone
    Encrypt(-1, data, 3);
    Encrypt(9, data, 3);
    EXPECT_EQ(data[0], 5);
    EXPECT_EQ(CreateEncryptor(0, 0, 7), 0); // only the first code decides: default cipher
    // A negative index appends behind the two reserved slots, hence slot 2.
    EXPECT_EQ(CreateEncryptor(-1, 0, 0), 2);
    EXPECT_EQ(CreateEncryptor(1, kServerCode1, kServerCode2), 1);
    EncryptorTable* table = Singleton<EncryptorTable>::Instance();
    EXPECT_EQ(table->GetSlot(0)->code2, 0u);

    // A refilled slot starts over at position 0.
    unsigned char advanced[10] = {};
    // Moves slot 0 on to position 10, so the answers below can only match if the refill brought a
    // fresh cipher.
    Encrypt(0, advanced, 10);
    EXPECT_EQ(CreateEncryptor(0, 0, 0), 0);
    std::vector<unsigned char> stream = Plain();
    Encrypt(0, stream.data(), 2);
    EXPECT_EQ(stream[0], kDefaultAnswers[0].cipher);
    EXPECT_EQ(stream[1], kDefaultAnswers[1].cipher);

    // Slot 1 has enciphered nothing so far, so its next byte is the first of the changed stream.
    ChangeEncryptorCode(1, kChangeCode);
    stream = Plain();
    Encrypt(1, stream.data(), 1);
    EXPECT_EQ(stream[0], kChangedAnswers[0].cipher);

    ReleaseEncryptor(1);
    // A repeated release and a negative index must both pass without effect, and the emptied slot
    // still counts towards the three.
    ReleaseEncryptor(1);
    ReleaseEncryptor(-4);
    EXPECT_EQ(table->GetEncryptor(1), nullptr);
    EXPECT_EQ(table->SlotCount(), 3);
}

TEST_F(CipherTest, IndexPastTheTableIsRefused)
{
    // Sends the log to the test's own folder so that the error lines can be read back below.
    Singleton<LogModule>::Instance()->SetLogFilePath(Folder());
    GetEncryptorIndex();
    // With one slot reserved, 1 is the first index past the end; 1000 shows that a distant one
    // does not make the table grow.
    EXPECT_EQ(CreateEncryptor(1, 0, 0), -1);
    EXPECT_EQ(CreateEncryptor(1000, 1, 2), -1);
    EXPECT_EQ(Singleton<EncryptorTable>::Instance()->SlotCount(), 1);
    EXPECT_EQ(Singleton<EncryptorTable>::Instance()->GetEncryptor(0), nullptr);
    const std::string log = ReadFile(Folder() + "/CppError_" + GetSysTimeStr("%Y%m%d") + ".log");
    EXPECT_NE(log.find("CreateEncryptor Error, Index:1, ListSize:1"), std::string::npos);
    EXPECT_NE(log.find("CreateEncryptor Error, Index:1000, ListSize:1"), std::string::npos);
}

} // namespace LogicCpp
