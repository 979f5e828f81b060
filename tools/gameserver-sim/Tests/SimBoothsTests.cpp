// The simulated market: booth requests by number, next and previous answered with the name
// record and the items, and the player record of a name query.
#include "tools/gameserver-sim/GameServerSim.h"
#include "tools/gameserver-sim/GameSimScript.h"
#include "tools/gameserver-sim/SimBooths.h"

#include <gtest/gtest.h>

namespace GameServerSim
{
namespace
{
// Builds a little-endian number of up to four bytes. bytes.at throws past the end, so a payload
// that is too short fails the test instead of giving a stray value. The uint8_t cast comes first
// because a plain char of 0x80 or more may be negative and would fill the upper bits.
uint32_t Le(const std::string& bytes, size_t offset, unsigned width)
{
    uint32_t value = 0;
    for (unsigned i = 0; i < width; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(offset + i))) << (8 * i);
    return value;
}

std::string Request(uint32_t action, uint32_t number)
{
    // Bytes not set below stay zero. The number goes to offsets 4 to 7 and the action to 8 and 9,
    // low byte first: action 148 is stored as 0x94, 0x00.
    std::string r(24, '\0');
    for (unsigned i = 0; i < 4; ++i)
        r[4 + i] = static_cast<char>(number >> (8 * i));
    r[8] = static_cast<char>(action);
    r[9] = static_cast<char>(action >> 8);
    return r;
}

// Booths 1, 3 and 5 leave gaps, so next and previous have to find the nearest number that exists;
// only booth 3 holds items.
GameSimSettings Market()
{
    GameSimSettings settings;
    std::string error;
    EXPECT_TRUE(ReadGameScript("booth 1 A\nbooth 3 Seller_Three\nboothitem 3 1000 500 0\nboothitem 3 1001 0 20\n"
                               "booth 5 E\n",
                               settings, error))
        << error;
    return settings;
}

TEST(SimBoothsTest, BoothRequestsAreAnsweredWithTheNameRecordAndOneRecordPerItem)
{
    const GameSimSettings settings = Market();
    struct Case
    {
        uint32_t action, number;
        uint32_t answered;
        size_t items;
        const char* log;
    };
    // A request that finds no booth still gets its name record, with number 0 and no item frames.
    // 115 after 1 skips the missing 2 and lands on 3.
    const Case cases[] = {
        {115, 0, 1, 0, "1009 next booth after 0"}, {115, 1, 3, 2, "1009 next booth after 1"},
        {148, 3, 1, 0, "1009 previous booth before 3"}, {114, 3, 3, 2, "1009 booth 3"},
        {118, 3, 3, 2, "1009 booth 3"},            {115, 5, 0, 0, "1009 next booth after 5"},
        {114, 2, 0, 0, "1009 booth 2"},            {148, 1, 0, 0, "1009 previous booth before 1"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> log;
        const std::vector<GameFrame> frames = SimBoothAnswer(settings, 1009, Request(c.action, c.number), log);
        ASSERT_EQ(frames.size(), 1 + c.items) << c.log;
        EXPECT_EQ(frames[0].id, 1015);
        EXPECT_EQ(Le(frames[0].payload, 0, 4), c.answered) << c.log;
        EXPECT_EQ(Le(frames[0].payload, 4, 2), 125u);
        EXPECT_EQ(log, std::vector<std::string>{c.log});
    }
    std::vector<std::string> log;
    const std::vector<GameFrame> three = SimBoothAnswer(settings, 1009, Request(114, 3), log);
    // The owner's name as the record's one text, "_" read as a space.
    EXPECT_EQ(three[0].payload.substr(6), std::string("\x01\x0CSeller Three", 14));
    // Items: owner field the booth, money price with action 4, emoney price with action 5.
    EXPECT_EQ(three[1].id, 1108);
    EXPECT_EQ(Le(three[1].payload, 4, 4), 3u);
    EXPECT_EQ(Le(three[1].payload, 8, 4), 500u);
    EXPECT_EQ(Le(three[1].payload, 20, 1), 4u);
    EXPECT_EQ(Le(three[2].payload, 8, 4), 20u);
    EXPECT_EQ(Le(three[2].payload, 20, 1), 5u);
    EXPECT_NE(Le(three[1].payload, 0, 4), Le(three[2].payload, 0, 4));
    // Other item requests are not the market's.
    EXPECT_TRUE(SimBoothAnswer(settings, 1009, Request(7, 3), log).empty());
}

TEST(SimBoothsTest, ANameQueryIsAnsweredWithThePlayerRecordOfThatName)
{
    const GameSimSettings settings = Market();
    std::string query(6, '\0');
    query[4] = 30;
    // The literal is split because a hex escape takes in as many hex digits as follow, and the B
    // of Bob is one. The length of 5 counts the two leading bytes and the three letters.
    query += std::string("\x01\x03" "Bob", 5);
    std::vector<std::string> log;
    const std::vector<GameFrame> frames = SimBoothAnswer(settings, 1015, query, log);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].id, 1014);
    EXPECT_EQ(Le(frames[0].payload, 120, 1), 1u);
    EXPECT_EQ(frames[0].payload.substr(212), std::string("\x01\x03" "Bob", 5));
    // Only the byte at offset 4 differs from the query answered above, so the empty result hangs
    // on that byte alone.
    query[4] = 11;
    EXPECT_TRUE(SimBoothAnswer(settings, 1015, query, log).empty());
}

TEST(SimBoothsTest, MalformedBoothLinesAreRefused)
{
    // The last entry starts with a valid booth line, so its refusal comes from the item line,
    // which is one number short.
    for (const char* line : {"booth 0 A", "booth 99 A", "booth 3", "boothitem 9 1 1 1", "boothitem 1 x 1 1",
                             "booth 1 A\nboothitem 1 1 1"})
    {
        GameSimSettings settings;
        std::string error;
        EXPECT_FALSE(ReadGameScript(line, settings, error)) << line;
    }
}
} // namespace
} // namespace GameServerSim
