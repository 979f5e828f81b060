#pragma once
// The simulated game server's named records: script lines that say what the signed-in
// character has and sees, encoded here into the records the server pushes after the login.
// Text fields are written as given (bytes); "_" in a text stands for a space.
//   hero <name> <level> <look> [<mate>]   the character in the user information (1006)
//   vip <level>                            the character's VIP level in the user information
//   profession <profession>                the character's profession in the user information
//   emoney <amount>                        the character's paid money in the user information
//   broodsize <places>                     the brooder's open places in the user information
//   item <id> <type> <position> [<amount> [<limit>]]
//                                          an item of the character (1008, action 1; the
//                                          position is the container: 50 package, 52 eggs,
//                                          53 pets; its owner is the user of an earlier user
//                                          line); a package item is also a stack the warehouse
//                                          moves take (PetMoves.h)
//   pet <id> <type> <level> <life> [<name>] a carried pet: its item (1008 at position 53, the
//                                          name as its text) and its level and life (2037);
//                                          life 0 is a dead pet; the storage moves take it
//   egg <id> <type> [<hatch seconds>]      an egg in the egg package (1008 at position 52), one
//                                          the brood check-in takes
//   brood <id> <type> <hatch seconds>      an egg already in the brood, listed when the
//                                          brooder asks (1117 kind 70); 0 seconds: hatched
//   friend <id> <name> <online 0|1> [<level> [<look>]]
//                                          a friend added after the login (1019, action 15)
//   legion <id> <rank> <leader> [<member title> [<member count>]]
//                                          the character's legion, its attribute record (1106)
//                                          pushed after the login: the legion's id and rank,
//                                          its leader's name, the character's member title and
//                                          the legion's member count
//   legionmember <name> <online 0|1> <rank> [<level>]
//                                          a member of the character's legion; a member-list
//                                          request (1015 of type 11 for page P) is answered with
//                                          members 4P to 4P+3 as one 1015 page, each member's
//                                          level in the record's first value
//   talk <channel> <sender> <receiver> <text>
//                                          a line pushed after the login (1004)
//   worldpost <sender> <text> [<sender id>]  a world broadcast pushed after the login (1004 on
//                                          channel 2017), its text "<#id#>text" (id 0 if not given)
//   talkecho on|off                        each talk request (1004) is sent back as it came
//   pigeonecho on|off                      each pigeon (1015 of type 28, always logged as
//                                          "pigeon TEXT" in UTF-8) is pushed back as a world
//                                          broadcast from the hero, its text as it came
//   pigeontoken <times>                    token-paid pigeons left, pushed after the login
//                                          (1032, action 198, data 5 - times)
//   tickevery <seconds>                    the command sends a tick every that many seconds
//                                          while a client is logged in (0: never)
//   tickpause <after ticks> <seconds>      after that many periodic ticks, none for that long
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace GameServerSim
{

struct GameSimSettings;
struct GameFrame;

struct SimHero
{
    bool set = false;
    std::string name;
    std::string mate;
    uint32_t level = 0;
    uint32_t look = 0;
    uint32_t vip = 0;
    uint32_t profession = 0;
    uint32_t emoney = 0;
    uint32_t broodPlaces = 0;
};

// A creature of the simulated records (a pet or an egg) and a stack of items.
struct SimCreature
{
    uint32_t id = 0;
    uint32_t type = 0;
    uint32_t level = 1;
    uint32_t life = 1;
    uint32_t hatchSeconds = 0;
    std::string name;
};

struct SimStack
{
    uint32_t id = 0;
    uint32_t type = 0;
    uint32_t amount = 1;
    uint32_t limit = 1;
};

// What the script gives the pet and item moves to start from.
struct SimPetRecords
{
    std::vector<SimCreature> carried;
    std::vector<SimCreature> eggs;
    std::vector<SimCreature> brood;
    std::vector<SimStack> backpack;
};

struct SimLegionMember
{
    std::string name;
    uint32_t online = 0;
    int32_t rank = 0;
    uint32_t level = 0;
};

struct SimTickPlan
{
    double every = 0.0;
    int pauseAfter = 0;
    double pauseSeconds = 0.0;
};

constexpr uint32_t kSimLegionPageSize = 4;
constexpr uint16_t kSimWorldPostChannel = 2017;

bool IsRecordLine(const std::string& word);
// One named-record line into the settings; false when malformed.
bool ReadRecordLine(const std::vector<std::string>& words, GameSimSettings& settings);

// The records that give the hero one of its things, as the server sends them after the login
// and when a move brings one back: a stack in the package, an egg in the egg package, a carried
// pet (its item with its name, then its level and life); and the record that takes one away
// (1009 action 3), sent when a move takes it out of the hero's containers.
GameFrame SimStackFrame(uint32_t owner, const SimStack& stack);
GameFrame SimEggFrame(uint32_t owner, const SimCreature& egg);
std::vector<GameFrame> SimPetFrames(uint32_t owner, const SimCreature& pet);
GameFrame SimItemGoneFrame(uint32_t id);

// The user information of the settings' user, with the hero's fields when one is set.
std::string SimHeroRecord(const GameSimSettings& settings);
// A talk record (1004): the fields before the texts, then the counted texts sender, receiver,
// an empty extra and the line.
std::string SimTalkRecord(uint16_t channel, const std::string& sender, const std::string& receiver,
                          const std::string& text);
// The text of a pigeon request (1015 of type 28) as its bytes came, or nothing for another record.
std::optional<std::string> SimPigeonText(const std::string& request);
// The game's code page to UTF-8; bytes that are no such text are written as "\xNN".
std::string SimGbToUtf8(const std::string& bytes);
// The answer to a legion member-list request, or nothing when the record is no such request.
std::vector<GameFrame> SimLegionPage(const GameSimSettings& settings, const std::string& request);

// When the periodic ticks fall due: each call with the time since the login gives the ticks
// to send now (0 or 1).
class SimTicker
{
public:
    explicit SimTicker(const SimTickPlan& plan) : m_Plan(plan) {}
    // Starts again (a new login).
    void Restart(double now);
    bool Due(double now);
    int Sent() const { return m_Sent; }

private:
    SimTickPlan m_Plan;
    double m_Next = 0.0;
    int m_Sent = 0;
    bool m_Paused = false;
};

} // namespace GameServerSim
