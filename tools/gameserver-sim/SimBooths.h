#pragma once
// The simulated game server's market: numbered booths with their owners and items, and the
// answers to the market's requests.
//   booth <number> <owner>                 a booth of the market ("_" in the owner a space)
//   boothitem <number> <type> <price> <eprice>
//                                          an item on sale in that booth: priced in emoney when
//                                          eprice is above 0, else in money
// A booth request (1009: by number, action 114 or 118; the next booth after a number, 115; the
// previous one, 148) is answered with the booth-name record (1015 of type 125, number 0 and no
// name when there is no such booth) and one item record (1108, action 5 for an emoney price,
// else 4) per item. A name query (1015 of type 30) is answered with the player record (1014 of
// type 1) of that name.
#include <cstdint>
#include <string>
#include <vector>

namespace GameServerSim
{
struct GameSimSettings;
struct GameFrame;

struct SimBoothItem
{
    uint32_t id = 0;
    uint32_t type = 0;
    uint32_t price = 0;
    uint32_t eprice = 0;
};

struct SimBooth
{
    uint32_t number = 0;
    std::string owner;
    std::vector<SimBoothItem> items;
};

bool IsBoothLine(const std::string& word);
// One booth line into the settings; false when malformed (a boothitem before its booth too).
bool ReadBoothLine(const std::vector<std::string>& words, GameSimSettings& settings);
// The answers to a market request (nothing for other requests); a line for the log each.
std::vector<GameFrame> SimBoothAnswer(const GameSimSettings& settings, uint16_t id, const std::string& payload,
                                      std::vector<std::string>& log);
} // namespace GameServerSim
