#pragma once
// The simulated game server's core: one client connection, the game connection's framing as a
// peer sees it (frames without signatures, [u16 length with the header][u16 id][payload]),
// the default cipher both ways, and the client's change of its send code, which has no marker
// on the wire: after a scripted number of received frames the server applies the code to its
// receive cipher, and a header that then reads as nonsense is logged and ends the connection.
//
// It is a strict peer: it checks the whole connect request (1052) against its layout and the
// account and connect value the application server granted, and answers it once with the user
// information. A request before it, a second one, a request of an id it does not take or of a
// length its record does not have is logged and ends the connection, and is not recorded.
// The role selection (1066) and every other request are recorded, with scripted replies; it
// sends ticks (1012) and checks their answers, runs the action verification (1010) and pushes records and raw bytes.
// Variant layouts turn the server's records into another layout on the way out and back on the way in; the rule text
// that the client needs for them is made here from the same description. Record layouts are typed in here on their own,
// nothing is shared with the client but the two constants of the tick answer and the verification's action numbers.
#include "tools/gameserver-sim/SimBooths.h"
#include "tools/appserver-sim/SimPeer.h"
#include "tools/gameserver-sim/GameSimRecords.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AppServerSim
{
class SimCipher;
}

namespace GameServerSim
{
class PetMoves;

// One difference of a variant layout from the plain one: extra filler bytes at offset, either
// once or in every entry of a counted list (entrySize > 0: entries of entrySize plain bytes
// from listStart, their count a countWidth-byte number at countOffset). Requests take the
// once form only, with at most four filler bytes.
struct SimVariant
{
    uint16_t id = 0;
    bool toClient = true; // false: the client's requests carry the variant layout
    unsigned offset = 0;
    unsigned extra = 0;
    unsigned countOffset = 0;
    unsigned countWidth = 0;
    unsigned listStart = 0;
    unsigned entrySize = 0;
};

// A request the server takes and the length of its record: exactly least bytes, or at least
// that many for the records that end in a list of strings.
struct SimRequestSize
{
    uint16_t id = 0;
    size_t least = 0;
    bool exact = true;
};

struct GameFrame
{
    uint16_t id = 0;
    std::string payload; // plain layout (variants already undone)
};

struct GameSimSettings
{
    uint8_t defaultSeed[8] = {};
    // Client frames above this length (header included) or below 4 are refused and the
    // connection is dropped.
    int maxFrameLength = 1028;
    // After this many received frames the client's send cipher takes changeCode (0: never).
    int changeCodeAfter = 0;
    uint32_t changeCode = 0;
    // What the application server granted: 1052 must carry them.
    uint32_t accountId = 0;
    uint32_t connectData = 0;
    // The user id of the signed-in character (the user information and the tick answers).
    uint32_t userId = 0;
    // The TCP face's output in writes of at most this many bytes, with this pause between.
    size_t splitBytes = 0;
    int splitPauseMs = 0;
    // Frames pushed once the connect request was accepted, after the user information.
    std::vector<std::pair<uint16_t, std::string>> afterLogin;
    // Ticks and verification challenges sent once the connect was accepted, after those.
    std::vector<uint32_t> ticksAfterLogin;
    std::vector<uint32_t> challengesAfterLogin;
    std::vector<SimVariant> variants;
    // Replies to every request of an id, as ScriptReply sets them.
    std::map<uint16_t, std::vector<GameFrame>> replies;
    // The named records (GameSimRecords.h): the character, its legion, the talk echo and the
    // command's periodic ticks.
    SimHero hero;
    SimPetRecords pets;
    std::vector<SimLegionMember> legion;
    bool talkEcho = false;
    bool pigeonEcho = false;
    SimTickPlan ticks;
    // The market (SimBooths.h).
    std::vector<SimBooth> booths;
};

// The check value the game login hands the client as its new send code, computed from the
// granted connect value and account: v XOR (rotl(v, 7) + rotl(w, 19)), XOR 0x5A3C96E1.
uint32_t SimLoginCheckValue(uint32_t connectData, uint32_t accountId);
// The request's length rule, or null for an id the server does not take by itself.
const SimRequestSize* FindRequestSize(uint16_t id);
// Why a connect request does not have the connect layout (48 bytes: the account, the connect
// value, zeros, 255 at byte 28, "257" with its NUL, zeros); empty when it has.
std::string SimConnectLayoutFault(const std::string& payload);
// The user information record (1006) for a user id: 288 bytes, the id in both of its places.
std::string SimUserInfoRecord(uint32_t userId);

class GameServer : public AppServerSim::SimPeer
{
public:
    explicit GameServer(const GameSimSettings& settings);
    ~GameServer() override;
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    void OnConnect() override;
    void Disconnect() override;
    bool IsConnected() const override { return m_Connected; }
    void FeedFromClient(const uint8_t* data, size_t length) override;
    std::string TakeToClient() override;
    const std::vector<std::string>& Log() const override { return m_Log; }

    // The text of patch rules ("gamenetbufadjust") that undoes the variants on the client.
    std::string VariantRuleText() const;

    // Each request of requestId is answered with these frames (plain layouts); a once-reply
    // serves the next request only.
    void ScriptReply(uint16_t requestId, std::vector<GameFrame> replies, bool once = false);
    // A record in the plain layout, sent in the variant layout when one is set for its id; one
    // too long for the frame's length field is logged and not sent.
    void Push(uint16_t id, const std::string& payload);
    // Raw plain bytes (a bad header, a cut frame), enciphered on the outgoing stream.
    void PushRaw(const std::string& plainBytes);
    // A tick; its answer is checked when it arrives.
    void PushTick(uint32_t tick);
    // The verification challenge carrying value; its answer is checked when it arrives.
    void PushActionChallenge(uint32_t value);

    bool LoggedIn() const { return m_LoggedIn; }
    // The requests taken on the current connection, in order (a reconnect starts a new list).
    const std::vector<GameFrame>& Received() const { return m_Received; }
    void ClearReceived() { m_Received.clear(); }
    int FramesReceived() const { return m_FramesIn; }
    int FramingErrors() const { return m_FramingErrors; }
    int ConnectRefusals() const { return m_ConnectRefusals; }
    // Requests refused with the connection (connects included).
    int Refusals() const { return m_Refusals; }
    int TicksAnswered() const { return m_TicksAnswered; }
    int ChallengesAnswered() const { return m_ChallengesAnswered; }
    // Answers (ticks, challenges) and variant fillers that were not what this server expects.
    int AnswerFaults() const { return m_AnswerFaults; }
    // The clock the last tick answer reported.
    uint32_t LastTickClock() const { return m_LastTickClock; }
    // The hero's creatures and stored items, which answer the pet and item moves that no
    // script answers.
    PetMoves& Pets() { return *m_PetMoves; }

private:
    struct Script
    {
        std::vector<GameFrame> replies;
        bool once = false;
    };

    void HandleFrame(uint16_t id, std::string payload);
    // The named records' answers: the talk echo and the legion member pages.
    void AnswerNamedRecords(uint16_t id, const std::string& payload);
    // Logs the reason and drops the connection.
    void Refuse(const std::string& reason);
    void HandleConnect(const std::string& payload);
    void CheckTickAnswer(const std::string& payload);
    void CheckChallengeAnswer(const std::string& payload);
    // Plain to variant on the way out, variant to plain on the way in; false when the fillers
    // of a received record are not the variant's.
    std::string ToVariant(uint16_t id, std::string payload) const;
    bool FromVariant(uint16_t id, std::string& payload) const;
    void Send(uint16_t id, const std::string& payload);
    void Note(const std::string& line);

    GameSimSettings m_Settings;
    std::unique_ptr<AppServerSim::SimCipher> m_In;
    std::unique_ptr<AppServerSim::SimCipher> m_Out;
    std::string m_InBuffer; // ciphertext not yet deciphered
    bool m_HaveHeader = false;
    uint8_t m_Header[4] = {};
    std::string m_OutBuffer;
    bool m_Connected = false;
    bool m_LoggedIn = false;
    std::map<uint16_t, std::deque<Script>> m_Scripts;

    std::deque<uint32_t> m_TicksSent;
    std::deque<uint32_t> m_ChallengesSent;
    std::vector<GameFrame> m_Received;
    int m_FramesIn = 0;
    int m_FramingErrors = 0;
    int m_ConnectRefusals = 0;
    int m_Refusals = 0;
    int m_TicksAnswered = 0;
    int m_ChallengesAnswered = 0;
    int m_AnswerFaults = 0;
    uint32_t m_LastTickClock = 0;
    std::vector<std::string> m_Log;
    std::unique_ptr<PetMoves> m_PetMoves;
};

} // namespace GameServerSim
