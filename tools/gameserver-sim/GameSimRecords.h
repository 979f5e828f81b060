#pragma once
// The simulated game server's named records: script lines that say what the signed-in
// character has and sees, encoded here into the records the server pushes after the login.
// Text fields are written as given (bytes); "_" in a text stands for a space.
//   hero <name> <level> <look> [<mate>]   the character in the user information (1006)
//   item <id> <type> <position> [<amount>] an item of the character (1008, action 1; the
//                                          position is the container: 0 package, 10 warehouse;
//                                          its owner is the user of an earlier user line)
//   friend <id> <name> <online 0|1> [<level> [<look>]]
//                                          a friend added after the login (1019, action 15)
//   legionmember <name> <online 0|1> <rank> [<level>]
//                                          a member of the character's legion; a member-list
//                                          request (1015 of type 11 for page P) is answered with
//                                          members 4P to 4P+3 as one 1015 page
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
