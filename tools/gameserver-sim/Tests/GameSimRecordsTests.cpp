// The simulated game server's named records: what their script lines push after the login,
// the talk echo and legion pages it answers, and the schedule of the command's ticks.
#include "LogicCpp/Network/WireSettings.h"
#include "tools/appserver-sim/SimCrypto.h"
#include "tools/gameserver-sim/GameServerSim.h"
#include "tools/gameserver-sim/GameSimRecords.h"
#include "tools/gameserver-sim/GameSimScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace GameServerSim::RecordsTesting
{

// Keeps the lowest width bytes of value, least significant first, and silently drops higher bits:
// LittleEndian(500, 2) gives F4 01. The width must not pass 8, as the shift has to stay below the
// 64 bits of value.
std::string LittleEndian(uint64_t value, unsigned width)
{
    std::string bytes;
    for (unsigned i = 0; i < width; ++i)
        bytes.push_back(static_cast<char>(value >> (8 * i)));
    return bytes;
}

// The inverse of LittleEndian for fields of up to 4 bytes. The bounds-checked at() throws when a
// payload is too short, so the test fails instead of reading past the end.
uint32_t ReadLe(const std::string& bytes, size_t offset, unsigned width)
{
    uint32_t value = 0;
    for (unsigned i = 0; i < width; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(offset + i))) << (8 * i);
    return value;
}

// A counted text list as the client writes it.
std::string CountedTexts(const std::vector<std::string>& texts)
{
    // One count byte, then for each text one length byte and its bytes, so neither the count nor a
    // text may pass 255. {"Bob"} becomes 01 03 and the three letters; an empty list is a single
    // zero byte.
    std::string list(1, static_cast<char>(texts.size()));
    for (const std::string& text : texts)
        list += static_cast<char>(text.size()) + text;
    return list;
}

// The client's side of a logged-in connection, both ciphers by hand.
struct RecordsClient
{
    // Puts the account and user lines before the test's own script, then logs in with that same
    // account pair, so the frames the login brings are already waiting for the first Take. EXPECT
    // is used because ASSERT returns from the function, which a constructor does not allow.
    explicit RecordsClient(const std::string& script)
    {
        memcpy(settings.defaultSeed, LogicCpp::kDefaultCipherSeed, sizeof(settings.defaultSeed));
        std::string error;
        EXPECT_TRUE(ReadGameScript("account 500 7\nuser 77\n" + script, settings, error)) << error;
        server = std::make_unique<GameServer>(settings);
        server->OnConnect();
        // The 0xFF byte lands at offset 28 and "257" with its closing zero at 29 to 32. The two
        // literals are joined at run time because the digits in "\xFF257" would be read as part of
        // the hex escape.
        std::string connect =
            LittleEndian(500, 4) + LittleEndian(7, 4) + std::string(20, '\0') + "\xFF" + std::string("257", 4);
        connect.resize(48, '\0');
        Send(1052, connect);
    }
    void Send(uint16_t id, const std::string& payload)
    {
        // The length field counts the 4 header bytes too, so the 48-byte connect payload is
        // announced as 52. The header is encrypted together with the payload.
        std::string frame = LittleEndian(payload.size() + 4, 2) + LittleEndian(id, 2) + payload;
        out.Encrypt(reinterpret_cast<uint8_t*>(frame.data()), frame.size());
        server->FeedFromClient(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
    }
    // Empties the server's output, so a test calls it once to discard the login's frames and again
    // for the answer to its own request. Frames come back in the order they were sent, and the
    // list is empty when nothing was.
    std::vector<GameFrame> Take()
    {
        std::string plain = server->TakeToClient();
        in.Decrypt(reinterpret_cast<uint8_t*>(plain.data()), plain.size());
        std::vector<GameFrame> frames;
        size_t at = 0;
        // Each length includes its header: the payload is length - 4 bytes, and the next frame
        // starts length bytes after this one. Fewer than 4 bytes at the end are ignored.
        while (at + 4 <= plain.size())
        {
            const size_t length = ReadLe(plain, at, 2);
            frames.push_back({static_cast<uint16_t>(ReadLe(plain, at + 2, 2)), plain.substr(at + 4, length - 4)});
            at += length;
        }
        return frames;
    }
    // Declared before the server, so the settings outlive it when the client is destroyed.
    GameSimSettings settings;
    std::unique_ptr<GameServer> server;
    // Each direction has its own cipher object, so sending does not change how the answers are
    // decrypted. Both start from the seed that was copied into the settings.
    AppServerSim::SimCipher out = AppServerSim::SimCipher::FromSeed(LogicCpp::kDefaultCipherSeed);
    AppServerSim::SimCipher in = AppServerSim::SimCipher::FromSeed(LogicCpp::kDefaultCipherSeed);
};

TEST(GameSimRecordsTest, TheNamedRecordsFollowTheUserInformationInScriptOrder)
{
    // An underscore in a script word stands for a space in the record: Aria_Lin is expected as
    // "Aria Lin". The six lines give exactly six frames, in the same order.
    RecordsClient client("hero Aria_Lin 37 1230017 Bo\nfriend 9001 Bob 1 40\nitem 500 1001 10 3\n"
                         "talk 2000 Bob Aria_Lin hello_there\nworldpost Herald big_news\nworldpost Bo hi 9001\n");
    const std::vector<GameFrame> frames = client.Take();
    ASSERT_EQ(frames.size(), 6u);
    const std::string& hero = frames[0].payload;
    EXPECT_EQ(frames[0].id, 1006);
    EXPECT_EQ(ReadLe(hero, 0, 4), 77u);
    EXPECT_EQ(ReadLe(hero, 4, 4), 1230017u);
    EXPECT_EQ(ReadLe(hero, 70, 1), 37u);
    // The length is passed explicitly so that the closing zero is part of the comparison; without
    // it the string would end before the zero and a missing terminator would go unnoticed.
    EXPECT_EQ(hero.substr(252, 9), std::string("Aria Lin\0", 9));
    EXPECT_EQ(hero.substr(268, 3), std::string("Bo\0", 3));
    EXPECT_EQ(hero.size(), 288u);

    EXPECT_EQ(frames[1].id, 1019);
    EXPECT_EQ(frames[1].payload.size(), 52u);
    EXPECT_EQ(ReadLe(frames[1].payload, 0, 4), 9001u);
    EXPECT_EQ(ReadLe(frames[1].payload, 8, 1), 15u); // added
    EXPECT_EQ(ReadLe(frames[1].payload, 9, 1), 1u);  // online
    EXPECT_EQ(ReadLe(frames[1].payload, 10, 1), 40u);
    EXPECT_EQ(frames[1].payload.substr(16, 4), std::string("Bob\0", 4));

    EXPECT_EQ(frames[2].id, 1008);
    EXPECT_EQ(frames[2].payload.size(), 76u);
    EXPECT_EQ(ReadLe(frames[2].payload, 0, 4), 77u);
    EXPECT_EQ(ReadLe(frames[2].payload, 4, 4), 500u);
    EXPECT_EQ(ReadLe(frames[2].payload, 8, 4), 1001u);
    // From "item 500 1001 10 3", the last number is the amount in two bytes here, and the 10
    // before it is the position at offset 18.
    EXPECT_EQ(ReadLe(frames[2].payload, 12, 2), 3u);
    EXPECT_EQ(ReadLe(frames[2].payload, 16, 1), 1u);
    EXPECT_EQ(ReadLe(frames[2].payload, 18, 1), 10u);

    EXPECT_EQ(frames[3].id, 1004);
    EXPECT_EQ(ReadLe(frames[3].payload, 4, 2), 2000u);
    // The texts follow a fixed part of 20 bytes: sender, receiver, an empty text, then the words.
    EXPECT_EQ(frames[3].payload.substr(20), CountedTexts({"Bob", "Aria Lin", "", "hello there"}));
    EXPECT_EQ(ReadLe(frames[4].payload, 4, 2), kSimWorldPostChannel);
    // A world post goes to "ALL", and its words are prefixed with the id that ends the script
    // line, or with 0 when the line has none: "Bo hi 9001" gives "<#9001#>hi".
    EXPECT_EQ(frames[4].payload.substr(20), CountedTexts({"Herald", "ALL", "", "<#0#>big news"}));
    EXPECT_EQ(frames[5].payload.substr(20), CountedTexts({"Bo", "ALL", "", "<#9001#>hi"}));
}

// The legion line gives the hero its legion: the attribute record the legion page needs.
TEST(GameSimRecordsTest, TheLegionLinePushesTheLegionsAttributeRecord)
{
    // The record is the second frame, after the one the login itself brings. The numbers are 812
    // for the legion, 3 for offset 36, 4 for offset 38 and 27 for the member count.
    RecordsClient client("legion 812 3 Bram_Oak 4 27\n");
    const std::vector<GameFrame> frames = client.Take();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].id, 1106);
    const std::string& record = frames[1].payload;
    ASSERT_EQ(record.size(), 104u);
    EXPECT_EQ(ReadLe(record, 0, 4), 812u);
    EXPECT_EQ(ReadLe(record, 36, 1), 3u);
    EXPECT_EQ(ReadLe(record, 38, 1), 4u);
    EXPECT_EQ(ReadLe(record, 24, 4), 27u) << "the member count";
    EXPECT_EQ(record.substr(62, 9), std::string("Bram Oak\0", 9));
}

// The player panel names the hero's profession from the user information's profession byte.
TEST(GameSimRecordsTest, AProfessionLineSetsTheHerosProfession)
{
    RecordsClient client("hero Aria 50 1230017\nprofession 10\n");
    const std::vector<GameFrame> frames = client.Take();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(ReadLe(frames[0].payload, 71, 1), 10u) << "the profession";
    EXPECT_EQ(ReadLe(frames[0].payload, 70, 1), 50u) << "the level beside it";
    // The largest value one byte holds is 255; 256 would be cut to 0, so the reader has to refuse
    // the line.
    GameSimSettings settings;
    std::string error;
    EXPECT_FALSE(ReadGameScript("account 500 7\nuser 77\nprofession 256\n", settings, error)) << "one byte";
}

TEST(GameSimRecordsTest, PetLinesGiveTheHeroItsCreaturesAndTheMovesTheirRecords)
{
    RecordsClient client("vip 5\nemoney 12\nbroodsize 4\npet 3001 1071010 30 100 Fang\npet 3005 1071010 18 0 Old_Tom\n"
                         "egg 4001 1080001 600\nbrood 4003 1080001 0\nitem 5001 1002000 50 6 10\n"
                         "item 5002 1002000 10 1\n");
    const std::vector<GameFrame> frames = client.Take();
    // One frame for the user information, two for each of the two pets, one for the egg and one
    // for each of the two items make eight. The vip, emoney and broodsize lines only fill fields
    // of the first frame, and the brood egg is not pushed at all.
    ASSERT_EQ(frames.size(), 8u);
    EXPECT_EQ(ReadLe(frames[0].payload, 156, 4), 5u) << "the VIP level";
    EXPECT_EQ(ReadLe(frames[0].payload, 88, 1), 4u) << "the open brood places";
    EXPECT_EQ(ReadLe(frames[0].payload, 16, 4), 12u) << "the paid money";
    // Each pet: its item in the pet package with its name, then its level and life.
    const struct
    {
        // Index of the frame holding the pet's item record; its values record is the next one,
        // hence 1 and 3.
        size_t item;
        uint32_t id;
        std::string name;
        // The maximum life follows the scripted life but does not drop to 0 with it: Old Tom has
        // life 0 and a maximum of 1.
        uint32_t level, life, maxLife;
    } pets[] = {{1, 3001, "Fang", 30, 100, 100}, {3, 3005, "Old Tom", 18, 0, 1}};
    for (const auto& pet : pets)
    {
        const std::string& item = frames[pet.item].payload;
        EXPECT_EQ(frames[pet.item].id, 1008);
        EXPECT_EQ(ReadLe(item, 4, 4), pet.id);
        EXPECT_EQ(ReadLe(item, 18, 1), 53u);
        // The name list is appended where the plain item record ends, at 76 bytes.
        EXPECT_EQ(item.substr(76), CountedTexts({pet.name}));
        const std::string& values = frames[pet.item + 1].payload;
        EXPECT_EQ(frames[pet.item + 1].id, 2037);
        ASSERT_EQ(values.size(), 28u + 3 * 8);
        EXPECT_EQ(ReadLe(values, 0, 4), 1u) << "the hero's own creature";
        EXPECT_EQ(ReadLe(values, 4, 4), pet.id);
        EXPECT_EQ(ReadLe(values, 24, 4), 3u);
        // Collecting the pairs in a map makes their order irrelevant. A repeated attribute would
        // leave fewer than three entries and fail the comparison below.
        std::map<uint32_t, uint32_t> set;
        for (size_t at = 28; at < values.size(); at += 8)
            set[ReadLe(values, at, 4)] = ReadLe(values, at + 4, 4);
        EXPECT_EQ(set, (std::map<uint32_t, uint32_t>{{10, pet.level}, {6, pet.life}, {7, pet.maxLife}}));
    }
    EXPECT_EQ(ReadLe(frames[5].payload, 18, 1), 52u) << "the egg in the egg package";
    EXPECT_EQ(ReadLe(frames[6].payload, 12, 2), 6u);
    EXPECT_EQ(ReadLe(frames[6].payload, 14, 2), 10u) << "the stack's limit";
    EXPECT_EQ(ReadLe(frames[7].payload, 14, 2), 1u) << "without a limit, the amount";

    // The moves start from the same records: the hatched egg is listed in the brood, the dead
    // pet checks in to the VIP storage, the package stack into the warehouse and the stored
    // item is not the package's to move.
    const auto tvr = [](uint32_t target, uint8_t action, uint8_t kind, uint32_t item)
    {
        // Target at 0, action at 8, kind at 9 and item at 14, with all other bytes zero. Item 4001
        // is written as A1 0F 00 00.
        std::string r(184, '\0');
        r.replace(0, 4, LittleEndian(target, 4));
        r[8] = static_cast<char>(action);
        r[9] = static_cast<char>(kind);
        r.replace(14, 4, LittleEndian(item, 4));
        return r;
    };
    // Action 0 asks for the list. The answer has its entry count at offset 14 and its entries from
    // 16; the time left to hatch is 84 bytes into an entry.
    client.Send(1117, tvr(77, 0, 70, 0));
    std::vector<GameFrame> answer = client.Take();
    ASSERT_EQ(answer.size(), 1u);
    ASSERT_EQ(ReadLe(answer[0].payload, 14, 2), 1u);
    EXPECT_EQ(ReadLe(answer[0].payload, 16, 4), 4003u);
    EXPECT_EQ(ReadLe(answer[0].payload, 16 + 84, 4), 0u) << "hatched";
    // Taken out, the hatched egg joins the carried pets; an egg taken back early the eggs.
    client.Send(1117, tvr(77, 1, 70, 4001));
    // Discards the answer to the egg's check-in, so that the next Take sees only what the first
    // take-out brings.
    client.Take();
    // The scripted time decides the package: 4003 had 0 left and comes back as a pet in 53, while
    // 4001 still had 600 and comes back as an egg in 52.
    for (const auto& [id, position] : {std::pair<uint32_t, uint32_t>{4003, 53}, {4001, 52}})
    {
        client.Send(1117, tvr(77, 2, 70, id));
        answer = client.Take();
        // Only the first and last frames are pinned down, the item record and the storage's
        // answer; the number of frames between them is left open.
        ASSERT_GE(answer.size(), 2u) << id;
        EXPECT_EQ(answer[0].id, 1008);
        EXPECT_EQ(ReadLe(answer[0].payload, 4, 4), id);
        EXPECT_EQ(ReadLe(answer[0].payload, 18, 1), position) << id;
        EXPECT_EQ(answer.back().id, 1117);
    }
    // A check-in takes the pet out of the hero's pets first, then lists it in the storage.
    client.Send(1117, tvr(1830, 1, 110, 3005));
    answer = client.Take();
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer[0].id, 1009);
    EXPECT_EQ(ReadLe(answer[0].payload, 0, 4), 3005u);
    EXPECT_EQ(ReadLe(answer[0].payload, 8, 2), 3u) << "gone";
    EXPECT_EQ(answer[1].id, 1117);
    EXPECT_EQ(ReadLe(answer[1].payload, 16, 4), 3005u);
    EXPECT_EQ(ReadLe(answer[1].payload, 16 + 32, 4), 0u) << "still dead";
    // Checked out again, the hero is given the pet with its name and values, then the storage
    // drops it.
    client.Send(1117, tvr(1830, 2, 110, 3005));
    answer = client.Take();
    ASSERT_EQ(answer.size(), 3u);
    EXPECT_EQ(answer[0].id, 1008);
    EXPECT_EQ(ReadLe(answer[0].payload, 18, 1), 53u);
    EXPECT_EQ(answer[0].payload.substr(76), CountedTexts({"Old Tom"}));
    EXPECT_EQ(answer[1].id, 2037);
    EXPECT_EQ(answer[2].id, 1117);
    EXPECT_EQ(ReadLe(answer[2].payload, 8, 1), 2u);
    const auto package = [](uint8_t action, uint32_t item)
    {
        // Action at 4, the value 10 at 5 and the item at 16, in a record of 204 bytes.
        std::string r(204, '\0');
        r[4] = static_cast<char>(action);
        r[5] = 10;
        r.replace(16, 4, LittleEndian(item, 4));
        return r;
    };
    // Both requests go out before one Take. The two frames it returns belong to 5001, which lies
    // in position 50; the refusal of 5002, in position 10, shows only in the log.
    client.Send(1102, package(1, 5001));
    client.Send(1102, package(1, 5002));
    answer = client.Take();
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer[0].id, 1009);
    EXPECT_EQ(answer[1].id, 1102);
    const std::vector<std::string>& log = client.server->Log();
    for (const char* line : {"1117 list kind 70 brood: 1", "1117 check-in kind 110 storage 1830 item 3005",
                             "1102 check-in item 5001", "1102 check-in of 5002 refused"})
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
}

TEST(GameSimRecordsTest, TalkIsEchoedOnlyWhenAskedFor)
{
    // The three zero bytes after the list are part of the comparison, so the echo must return the
    // payload byte for byte, not one rebuilt from its texts.
    const std::string talk = std::string(20, '\0') + CountedTexts({"Aria", "ALL", "", "hi"}) + std::string(3, '\0');
    for (const bool echo : {false, true})
    {
        RecordsClient client(echo ? "talkecho on\n" : "talkecho off\n");
        client.Take();
        client.Send(1004, talk);
        const std::vector<GameFrame> frames = client.Take();
        ASSERT_EQ(frames.size(), echo ? 1u : 0u);
        if (echo)
        {
            EXPECT_EQ(frames[0].id, 1004);
            EXPECT_EQ(frames[0].payload, talk);
        }
    }
}

TEST(GameSimRecordsTest, ALegionPageRequestGetsThatPagesMembers)
{
    // Six members M0 to M5, with a flag that alternates between 0 and 1 and numbers counting up
    // from 10 and from 30.
    std::string script;
    for (int i = 0; i < 6; ++i)
        script += "legionmember M" + std::to_string(i) + " " + std::to_string(i % 2) + " " + std::to_string(10 + i) +
                  " " + std::to_string(30 + i) + "\n";
    RecordsClient client(script);
    client.Take();
    const auto request = [](const std::string& text, uint16_t type)
    { return LittleEndian(0, 4) + LittleEndian(type, 2) + CountedTexts({text}) + std::string(1, '\0'); };

    client.Send(1015, request("1 300 2", 11));
    std::vector<GameFrame> frames = client.Take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].id, 1015);
    EXPECT_EQ(ReadLe(frames[0].payload, 4, 2), 11u);
    // Page 1 starts at the member with index 4, so pages count from zero and page 0 takes the
    // first four. In M4's row, 0 is 4 % 2, 14 is 10 + 4 and 34 is 30 + 4.
    EXPECT_EQ(frames[0].payload.substr(6), CountedTexts({"4 M4 100004 0 0 14 34 0 0", "5 M5 100005 1 0 15 35 0 0"}));

    // A page past the end is empty; another kind of name request gets nothing.
    client.Send(1015, request("2 300 2", 11));
    frames = client.Take();
    ASSERT_EQ(frames.size(), 1u);
    // An empty page is still answered, with a list whose count byte is zero.
    EXPECT_EQ(frames[0].payload.substr(6), CountedTexts({}));
    client.Send(1015, request("1 300 2", 3));
    EXPECT_TRUE(client.Take().empty());
    // The text has no page number to read, so no frame is sent at all, unlike the empty page
    // above.
    client.Send(1015, request("x", 11));
    EXPECT_TRUE(client.Take().empty());
}

TEST(GameSimRecordsTest, PigeonsAreLoggedDecodedAndPostedBackWhenAskedFor)
{
    // "Hi " and U+4E2D in the game's code page, as the client sends a pigeon (1015 of type 28).
    const std::string text = "<#77#>Hi \xD6\xD0";
    const std::string pigeon = LittleEndian(0, 4) + LittleEndian(28, 2) + CountedTexts({text}) + std::string(1, '\0');
    for (const bool echo : {false, true})
    {
        RecordsClient client(echo ? "hero Aria 60 1\npigeonecho on\n" : "pigeonecho off\n");
        client.Take();
        client.Send(1015, pigeon);
        const std::vector<GameFrame> frames = client.Take();
        const auto& log = client.server->Log();
        // The log line is written with the echo on or off, and holds the text as UTF-8: D6 D0
        // becomes E4 B8 AD. The post checked below carries the original bytes instead.
        EXPECT_NE(std::find(log.begin(), log.end(), "pigeon <#77#>Hi \xE4\xB8\xAD"), log.end());
        ASSERT_EQ(frames.size(), echo ? 1u : 0u);
        if (echo)
        {
            EXPECT_EQ(frames[0].id, 1004);
            EXPECT_EQ(ReadLe(frames[0].payload, 4, 2), kSimWorldPostChannel);
            // The length adds the count byte, "Aria" and "ALL" with their length bytes, the empty
            // text's length byte, and the text with its own: 1 + 5 + 4 + 1 + 1 + 11 = 23. Whatever
            // follows the list is not compared.
            EXPECT_EQ(frames[0].payload.substr(20, 1 + 5 + 4 + 1 + 1 + text.size()),
                      CountedTexts({"Aria", "ALL", "", text}));
        }
    }
    // A byte that cannot be decoded is written out as four visible characters rather than dropped.
    EXPECT_EQ(SimGbToUtf8("a\xFF"), "a\\xFF");
}

TEST(GameSimRecordsTest, TokenPaidPigeonsLeftArePushedAfterTheLogin)
{
    RecordsClient client("pigeontoken 1\n");
    const std::vector<GameFrame> frames = client.Take();
    // Searched by id, so the test does not depend on where the record falls among the login's
    // frames.
    const auto found = std::find_if(frames.begin(), frames.end(), [](const GameFrame& f) { return f.id == 1032; });
    ASSERT_NE(found, frames.end());
    EXPECT_EQ(ReadLe(found->payload, 18, 2), 198u);
    EXPECT_EQ(ReadLe(found->payload, 20, 4), 4u);
    GameSimSettings settings;
    std::string error;
    EXPECT_FALSE(ReadGameScript("pigeontoken 6\n", settings, error));
}

TEST(GameSimRecordsTest, MalformedRecordLinesAreRefused)
{
    // The lines cover missing words, leftover words, text in place of numbers, flags other than 0
    // and 1, and values too large for their field, such as 300 for a byte, 70000 for two bytes and
    // 4294967296, one more than four bytes hold. The last one gives a stack of 5 a limit of 4.
    const char* lines[] = {
        "hero Aria",
        "hero Aria 300 1",
        "hero Aria 1 x",
        "item 1 2",
        "item 1 2 256",
        "item 1 2 0 70000",
        "friend 1 Bob 2",
        "friend x Bob 1",
        "legionmember A_B 1 3",
        "legionmember A 2 3",
        "talk 70000 a b c",
        "talk 1 a b",
        "worldpost a",
        "worldpost a b x",
        "talkecho maybe",
        "tickevery -1",
        "tickpause 2",
        "pigeonecho maybe",
        "pigeontoken x",
        "vip 256",
        "vip",
        "broodsize x",
        "emoney -1",
        "emoney 4294967296",
        "emoney",
        "legion 0 1 Bo",
        "legion 1 256 Bo",
        "legion 1 2",
        "legion 1 2 Bo x",
        "legion 1 2 Bo 3 x",
        "legion 1 2 Bo 3 4 5",
        "pet 1 2 3",
        "pet 1 2 300 1",
        "pet 1 2 3 x",
        "egg 1",
        "egg 1 2 x",
        "brood 1 2",
        "item 1 2 50 5 4",
    };
    for (const char* line : lines)
    {
        // Fresh settings for every line, so nothing an earlier line stored can affect the next
        // result.
        GameSimSettings settings;
        std::string error;
        EXPECT_FALSE(ReadGameScript(std::string(line) + "\n", settings, error)) << line;
    }
}

// A moment at which the ticker is asked, in the same seconds as Restart, and the answer expected.
struct TickStep
{
    double at;
    bool due;
};

TEST(GameSimRecordsTest, TicksFallDueOnTheirScheduleWithOnePause)
{
    // Ticks are 5 seconds apart, with a single extra wait of 15 after the second. From a start at
    // 100 they fall at 105 and 110, then at 110 + 5 + 15 = 130, and at 135 and 140 without another
    // pause.
    SimTickPlan plan;
    plan.every = 5.0;
    plan.pauseAfter = 2;
    plan.pauseSeconds = 15.0;
    SimTicker ticker(plan);
    ticker.Restart(100.0);
    const TickStep steps[] = {{104.9, false}, {105.0, true}, {106.0, false}, {110.0, true}, {115.0, false},
                              {129.9, false}, {130.0, true}, {135.0, true},  {140.0, true}};
    // The steps must run in time order, because a positive answer uses up the tick: 105 is due,
    // and 106 no longer is. The five positive answers are what Sent counts.
    for (const TickStep& step : steps)
        EXPECT_EQ(ticker.Due(step.at), step.due) << step.at;
    EXPECT_EQ(ticker.Sent(), 5);

    // A new login starts the schedule and its pause again.
    ticker.Restart(200.0);
    // Counted from 200, the first two ticks come at 205 and 210; 215 is refused because the pause
    // applies anew.
    EXPECT_TRUE(ticker.Due(205.0));
    EXPECT_TRUE(ticker.Due(210.0));
    EXPECT_FALSE(ticker.Due(215.0));

    // A plan left at its defaults has no schedule, so no tick falls due even after 1000 seconds.
    SimTicker never(SimTickPlan{});
    never.Restart(0.0);
    EXPECT_FALSE(never.Due(1000.0));
}

} // namespace GameServerSim::RecordsTesting
