/*
 * Plays the server end of one game connection: ciphertext goes in through FeedFromClient, is cut
 * into frames, deciphered, brought to the plain layout and judged, and the answers collect
 * enciphered in a buffer until TakeToClient hands them over. OnConnect has to come first, since it
 * makes the two ciphers and opens the connection. Until a connect request is accepted, any other
 * request ends the connection. Outgoing records take the reverse path: Push widens them to the
 * variant layout, Send frames them and PushRaw enciphers them. Ticks and challenges are remembered
 * when sent, and their answers are matched against the oldest one outstanding.
 */
#include "tools/gameserver-sim/GameServerSim.h"

#include "LogicCpp/Network/StructMsg/ActionVerify.h"
#include "LogicCpp/Network/StructMsg/MsgGameTick.h"
#include "tools/appserver-sim/SimCrypto.h"
#include "tools/gameserver-sim/PetMoves.h"

#include <algorithm>

namespace GameServerSim
{

namespace
{
constexpr uint16_t kSimConnectId = 1052;
constexpr uint16_t kSimUserInfoId = 1006;
constexpr uint16_t kSimTickId = 1012;
constexpr uint16_t kSimActionId = 1010;
constexpr unsigned kSimUserInfoSize = 288;
// Plain char may be signed, so this value has to pass through uint8_t before it is used as a
// number.
constexpr char kSimFiller = '\xA5';
// The u16 length field counts the 4 header bytes too, which leaves 65531 for the payload.
constexpr size_t kSimMaxPayload = 65535 - 4;
constexpr size_t kSimConnectSize = 48;

// The requests this server takes after the connect, with their lengths: exact for the fixed
// records, a least length for the records that end in a list of strings.
constexpr SimRequestSize kSimRequestSizes[] = {
    {1066, 8, true},   {1012, 12, true},  {1010, 24, true},  {1032, 28, true},  {1009, 24, true},  {1102, 204, true},
    {1117, 184, true}, {2059, 12, true},  {1112, 52, true},  {2036, 12, true},  {1123, 12, true},  {1040, 72, true},
    {1015, 8, false},  {1004, 24, false}, {1107, 16, false}, {2051, 17, false}, {1041, 16, false},
};

// Little-endian read of at most 4 bytes; a larger width would shift past 32 bits. Bytes beyond the
// end count as zero, so a short record gives a small value and no out-of-range access. The bytes
// 1C 04 read with width 2 give 0x041C, 1052.
uint32_t SimGet(const std::string& bytes, size_t offset, unsigned width)
{
    uint32_t value = 0;
    for (unsigned i = 0; i < width && offset + i < bytes.size(); ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
    return value;
}

// Little-endian write that grows the string with zeros when the field lies past its end. Only the
// low width bytes of value are kept.
void SimPut(std::string& bytes, size_t offset, unsigned width, uint32_t value)
{
    if (bytes.size() < offset + width)
        bytes.resize(offset + width, '\0');
    for (unsigned i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

uint32_t SimRotl(uint32_t x, int n)
{
    // A count of 0 is returned apart because x >> 32 is undefined for a 32-bit value.
    n &= 31;
    return n == 0 ? x : (x << n) | (x >> (32 - n));
}

// Where each filler run of a variant starts in the variant layout, in order.
std::vector<size_t> VariantPositions(const SimVariant& variant, const std::string& plain)
{
    std::vector<size_t> positions;
    if (variant.entrySize == 0)
    {
        // An offset equal to the size is valid and appends the filler; one beyond it yields no
        // position, and the record stays plain.
        if (variant.offset <= plain.size())
            positions.push_back(variant.offset);
        return positions;
    }
    // The width is capped at what SimGet can hold. A count field past the end reads as 0, so such
    // a record gets no filler.
    const uint32_t count = SimGet(plain, variant.countOffset, std::min(variant.countWidth, 4u));
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t plainStart = variant.listStart + static_cast<size_t>(i) * variant.entrySize;
        // Stops at the first entry that is not wholly present, which also bounds the loop when the
        // count field is far larger than the record.
        if (plainStart + variant.entrySize > plain.size())
            break;
        // Each earlier entry has already grown by extra. With listStart 8, entrySize 10, extra 4
        // and offset 6, three entries give 14, 28 and 42.
        positions.push_back(variant.listStart + static_cast<size_t>(i) * (variant.entrySize + variant.extra) +
                            variant.offset);
    }
    return positions;
}
} // namespace

// The result points into a constant table, so it stays valid for the whole run and is not the
// caller's to free.
const SimRequestSize* FindRequestSize(uint16_t id)
{
    for (const SimRequestSize& size : kSimRequestSizes)
    {
        if (size.id == id)
            return &size;
    }
    return nullptr;
}

std::string SimConnectLayoutFault(const std::string& payload)
{
    if (payload.size() != kSimConnectSize)
        return std::to_string(payload.size()) + " bytes, " + std::to_string(kSimConnectSize) + " expected";
    // Spelled as single characters because in a string literal the digits after \xFF would be read
    // as part of the hex escape.
    static const char kMarker[] = {'\xFF', '2', '5', '7', '\0'};
    // Bytes 0 to 7 are skipped: they hold the account and the connect value, which HandleConnect
    // compares with the settings. The first differing byte ends the check and is the one named.
    for (size_t i = 8; i < kSimConnectSize; ++i)
    {
        const char expected = i >= 28 && i < 28 + sizeof(kMarker) ? kMarker[i - 28] : '\0';
        if (payload[i] != expected)
            return "byte " + std::to_string(i) + " is " + std::to_string(static_cast<uint8_t>(payload[i])) +
                   ", expected " + std::to_string(static_cast<uint8_t>(expected));
    }
    return {};
}

uint32_t SimLoginCheckValue(uint32_t connectData, uint32_t accountId)
{
    // Unsigned arithmetic, so the sum wraps at 32 bits. For 1 and 1 the rotations give 128 and
    // 524288, the sum is 0x80080, and the result is 0x5A349660.
    return (connectData ^ (SimRotl(connectData, 7) + SimRotl(accountId, 19))) ^ 0x5A3C96E1u;
}

std::string SimUserInfoRecord(uint32_t userId)
{
    std::string record(kSimUserInfoSize, '\0');
    SimPut(record, 0, 4, userId);
    SimPut(record, 4, 4, userId);
    return record;
}

GameServer::GameServer(const GameSimSettings& settings)
    : m_Settings(settings), m_PetMoves(std::make_unique<PetMoves>(settings.pets, settings.userId))
{
    // These go in without the once flag, so each stays in force across reconnects until
    // ScriptReply replaces it.
    for (const auto& [request, frames] : m_Settings.replies)
        ScriptReply(request, frames);
}

// Defined here and not in the header because the unique_ptr members need the complete SimCipher
// and PetMoves types to delete them.
GameServer::~GameServer() = default;

// Resets what belongs to a single connection. The log, the scripts, the pet state, the error and
// answer totals and the last tick clock carry over. Both directions start again from the same
// seed, so a code change made on the previous connection is gone.
void GameServer::OnConnect()
{
    m_In = std::make_unique<AppServerSim::SimCipher>(AppServerSim::SimCipher::FromSeed(m_Settings.defaultSeed));
    m_Out = std::make_unique<AppServerSim::SimCipher>(AppServerSim::SimCipher::FromSeed(m_Settings.defaultSeed));
    m_InBuffer.clear();
    m_OutBuffer.clear();
    m_HaveHeader = false;
    m_Connected = true;
    m_LoggedIn = false;
    m_FramesIn = 0;
    m_Received.clear();
    m_TicksSent.clear();
    m_ChallengesSent.clear();
}

// Output not yet taken is discarded. m_Received is kept, so the requests can still be read after a
// drop, until the next OnConnect.
void GameServer::Disconnect()
{
    m_Connected = false;
    m_LoggedIn = false;
    m_InBuffer.clear();
    m_OutBuffer.clear();
}

// Takes any split of the stream: an incomplete header or payload waits in m_InBuffer for the next
// call, and several frames in one call are handled in turn.
void GameServer::FeedFromClient(const uint8_t* data, size_t length)
{
    if (!m_Connected)
        return;
    m_InBuffer.append(reinterpret_cast<const char*>(data), length);
    // Deciphered one frame at a time: the code change applies between two frames.
    while (m_Connected)
    {
        // The header leaves the buffer once it is deciphered, so the flag must outlive the call;
        // without it, a payload arriving later would be taken for a new header.
        if (!m_HaveHeader)
        {
            if (m_InBuffer.size() < 4)
                return;
            std::copy(m_InBuffer.begin(), m_InBuffer.begin() + 4, m_Header);
            m_In->Decrypt(m_Header, 4);
            m_InBuffer.erase(0, 4);
            m_HaveHeader = true;
            const int frameLength = m_Header[0] | (m_Header[1] << 8);
            // The lower bound also keeps the subtraction of 4 below from going negative. Both
            // limits are inclusive. This counts as a framing error, not as a refusal.
            if (frameLength < 4 || frameLength > m_Settings.maxFrameLength)
            {
                ++m_FramingErrors;
                Note("implausible frame header after " + std::to_string(m_FramesIn) + " frames: length " +
                     std::to_string(frameLength) + ", id " + std::to_string(m_Header[2] | (m_Header[3] << 8)) +
                     "; connection dropped");
                Disconnect();
                return;
            }
        }
        const size_t payloadLength = static_cast<size_t>((m_Header[0] | (m_Header[1] << 8)) - 4);
        if (m_InBuffer.size() < payloadLength)
            return;
        std::string payload = m_InBuffer.substr(0, payloadLength);
        m_InBuffer.erase(0, payloadLength);
        m_In->Decrypt(reinterpret_cast<uint8_t*>(payload.data()), payload.size());
        m_HaveHeader = false;
        ++m_FramesIn;
        // Runs after this frame's payload and before the next header is deciphered. With
        // changeCodeAfter 1 the first frame is read with the default code and the second with the
        // new one. The send cipher keeps its code.
        if (m_Settings.changeCodeAfter > 0 && m_FramesIn == m_Settings.changeCodeAfter)
            m_In->ChangeCode(m_Settings.changeCode);
        // The frame may be refused in here; Disconnect then empties the buffer and the loop
        // condition ends the reading, so frames queued behind it are not handled.
        HandleFrame(static_cast<uint16_t>(m_Header[2] | (m_Header[3] << 8)), std::move(payload));
    }
}

std::string GameServer::TakeToClient()
{
    std::string out;
    out.swap(m_OutBuffer);
    return out;
}

// Because Disconnect clears the output, the client gets neither a reason nor answers still waiting
// to be taken.
void GameServer::Refuse(const std::string& reason)
{
    ++m_Refusals;
    Note(reason + "; connection dropped");
    Disconnect();
}

void GameServer::HandleFrame(uint16_t id, std::string payload)
{
    // Comes first because the lengths below are those of the plain layout. Wrong filler is counted
    // and logged, but the frame is still handled.
    if (!FromVariant(id, payload))
    {
        ++m_AnswerFaults;
        Note("request " + std::to_string(id) + " without the variant's filler bytes");
    }
    if (id == kSimConnectId)
    {
        HandleConnect(payload);
        return;
    }
    if (!m_LoggedIn)
    {
        Refuse("request " + std::to_string(id) + " before the connect request");
        return;
    }
    const SimRequestSize* size = FindRequestSize(id);
    // An id outside the table is taken at any length once it has been scripted, even after its
    // once-replies are used up, since the emptied list stays in the map.
    if (size == nullptr && m_Scripts.count(id) == 0)
    {
        Refuse("unknown request " + std::to_string(id) + " of " + std::to_string(payload.size()) + " bytes");
        return;
    }
    // For example, 1012 must have exactly 12 bytes, while 1004 passes with 24 or more.
    if (size != nullptr && (payload.size() < size->least || (size->exact && payload.size() != size->least)))
    {
        Refuse("request " + std::to_string(id) + " of " + std::to_string(payload.size()) + " bytes, " +
               (size->exact ? "" : "at least ") + std::to_string(size->least) + " expected");
        return;
    }
    m_Received.push_back({id, payload});
    // Only the action number at offset 20 marks a 1010 request as a verification answer; other
    // actions pass unchecked.
    if (id == kSimTickId)
        CheckTickAnswer(payload);
    else if (id == kSimActionId && SimGet(payload, 20, 2) == LogicCpp::kActionVerifyAnswer)
        CheckChallengeAnswer(payload);
    // These answers go out before any scripted ones and do not replace them.
    AnswerNamedRecords(id, payload);
    auto scripts = m_Scripts.find(id);
    if (scripts == m_Scripts.end() || scripts->second.empty())
    {
        // The pet moves are a fallback: a script for the id, even one with no frames, keeps them
        // out.
        if (m_PetMoves->Handles(id))
        {
            std::vector<std::string> lines;
            const std::vector<GameFrame> answers = m_PetMoves->Answer(id, payload, lines);
            for (const std::string& line : lines)
                Note(line);
            for (const GameFrame& answer : answers)
                Push(answer.id, answer.payload);
        }
        return;
    }
    // Copied, because pop_front destroys the stored script before its replies are pushed.
    const Script script = scripts->second.front();
    if (script.once)
        scripts->second.pop_front();
    for (const GameFrame& reply : script.replies)
        Push(reply.id, reply.payload);
}

void GameServer::HandleConnect(const std::string& payload)
{
    if (m_LoggedIn)
    {
        ++m_ConnectRefusals;
        Refuse("connect refused: a second connect request on the connection");
        return;
    }
    const std::string layoutFault = SimConnectLayoutFault(payload);
    if (!layoutFault.empty())
    {
        ++m_ConnectRefusals;
        Refuse("connect refused: " + layoutFault);
        return;
    }
    const uint32_t account = SimGet(payload, 0, 4);
    const uint32_t data = SimGet(payload, 4, 4);
    if (account != m_Settings.accountId || data != m_Settings.connectData)
    {
        ++m_ConnectRefusals;
        Refuse("connect refused: account " + std::to_string(account) + ", connect value " + std::to_string(data));
        return;
    }
    // Recorded only after every check has passed. The pushes below fix the order the client sees:
    // user information, the extra records, ticks, then challenges.
    m_Received.push_back({kSimConnectId, payload});
    m_LoggedIn = true;
    Note("connect accepted: account " + std::to_string(account));
    Push(kSimUserInfoId, SimHeroRecord(m_Settings));
    for (const auto& [id, record] : m_Settings.afterLogin)
        Push(id, record);
    for (uint32_t tick : m_Settings.ticksAfterLogin)
        PushTick(tick);
    for (uint32_t value : m_Settings.challengesAfterLogin)
        PushActionChallenge(value);
}

void GameServer::CheckTickAnswer(const std::string& payload)
{
    const uint32_t tick = SimGet(payload, 0, 4);
    // Answers must come in sending order. A tick that does not match leaves the queue as it is, so
    // the expected one can still arrive.
    const bool expected = !m_TicksSent.empty() && m_TicksSent.front() == tick;
    if (expected)
        m_TicksSent.pop_front();
    // XOR undoes itself, so applying the same mask again yields the clock. The mask wraps at 32
    // bits; for tick 5 it is 25 plus kTickAddend.
    const uint32_t clock = SimGet(payload, 4, 4) ^ (tick * tick + LogicCpp::MsgGameTick::kTickAddend);
    const bool userOk = SimGet(payload, 8, 4) == (m_Settings.userId ^ LogicCpp::MsgGameTick::kUserMask);
    // The clock may stand still but not run backwards; the first answer has nothing to be compared
    // with. An answer refused for its user id or clock has already used up its tick.
    if (!expected || !userOk || (m_TicksAnswered > 0 && clock < m_LastTickClock))
    {
        ++m_AnswerFaults;
        Note("tick answer refused: tick " + std::to_string(tick));
        return;
    }
    m_LastTickClock = clock;
    ++m_TicksAnswered;
}

// Reads the offsets PushActionChallenge writes: the user id at 4 and the value at 16. As with
// ticks, the oldest challenge must be answered first, and a matching value is used up even when
// the user id is wrong.
void GameServer::CheckChallengeAnswer(const std::string& payload)
{
    const uint32_t value = SimGet(payload, 16, 4);
    const bool expected = !m_ChallengesSent.empty() && m_ChallengesSent.front() == value;
    if (expected)
        m_ChallengesSent.pop_front();
    if (!expected || SimGet(payload, 4, 4) != m_Settings.userId)
    {
        ++m_AnswerFaults;
        Note("verification answer refused: value " + std::to_string(value));
        return;
    }
    ++m_ChallengesAnswered;
}

// Keeps at most one lasting script, at the back of the list. A lasting one also drops the
// once-replies still waiting. Once-replies go to the front, so the newest is served first: with A
// lasting, then B and C once, the requests get C, B, A, A.
void GameServer::ScriptReply(uint16_t requestId, std::vector<GameFrame> replies, bool once)
{
    std::deque<Script>& list = m_Scripts[requestId];
    if (!once)
        list.clear();
    Script script{std::move(replies), once};
    if (once)
        list.push_front(std::move(script));
    else
        list.push_back(std::move(script));
}

void GameServer::Push(uint16_t id, const std::string& payload)
{
    // Widened before framing, so the length field counts the filler too.
    Send(id, ToVariant(id, payload));
}

void GameServer::PushRaw(const std::string& plainBytes)
{
    // Also guards m_Out, which does not exist before the first OnConnect. Bytes pushed without a
    // connection are dropped without a log line.
    if (!m_Connected)
        return;
    std::string bytes = plainBytes;
    // All output is enciphered here, in the order it is appended, which must also be the order in
    // which it is sent.
    m_Out->Encrypt(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    m_OutBuffer += bytes;
}

void GameServer::PushTick(uint32_t tick)
{
    std::string record(12, '\0');
    SimPut(record, 0, 4, tick);
    // Queued before sending, and even when there is no connection; OnConnect empties the queue.
    m_TicksSent.push_back(tick);
    Push(kSimTickId, record);
}

void GameServer::PushActionChallenge(uint32_t value)
{
    std::string record(24, '\0');
    SimPut(record, 4, 4, m_Settings.userId);
    SimPut(record, 16, 4, value);
    SimPut(record, 20, 2, LogicCpp::kActionVerifyChallenge);
    m_ChallengesSent.push_back(value);
    Push(kSimActionId, record);
}

void GameServer::Send(uint16_t id, const std::string& payload)
{
    // The length field counts the header too: a longer record cannot be framed.
    if (payload.size() > kSimMaxPayload)
    {
        Note("record " + std::to_string(id) + " of " + std::to_string(payload.size()) + " bytes not sent: over " +
             std::to_string(kSimMaxPayload));
        return;
    }
    // A 12-byte tick gets length 16 and id 1012, which makes the header bytes 10 00 F4 03.
    std::string frame(4, '\0');
    SimPut(frame, 0, 2, static_cast<uint32_t>(payload.size() + 4));
    SimPut(frame, 2, 2, id);
    PushRaw(frame + payload);
}

std::string GameServer::ToVariant(uint16_t id, std::string payload) const
{
    for (const SimVariant& variant : m_Settings.variants)
    {
        if (variant.id != id || !variant.toClient)
            continue;
        // Several variants of one id apply in turn, so the offsets of a later one count in the
        // record as the earlier ones left it.
        const std::vector<size_t> positions = VariantPositions(variant, payload);
        // Positions count in the variant layout, so the runs go in from the first on.
        for (size_t at : positions)
            payload.insert(std::min(at, payload.size()), std::string(variant.extra, kSimFiller));
    }
    return payload;
}

bool GameServer::FromVariant(uint16_t id, std::string& payload) const
{
    bool fillersOk = true;
    for (const SimVariant& variant : m_Settings.variants)
    {
        if (variant.id != id || variant.toClient)
            continue;
        // A record too short to hold the filler is left unshortened, and the remaining variants
        // are still tried.
        if (payload.size() < variant.offset + variant.extra)
        {
            fillersOk = false;
            continue;
        }
        fillersOk =
            fillersOk && payload.compare(variant.offset, variant.extra, std::string(variant.extra, kSimFiller)) == 0;
        // Removed even when the bytes are wrong, so that the length check in HandleFrame judges
        // the plain size. A 1012 request with 4 filler bytes comes in with 16 and leaves with 12.
        payload.erase(variant.offset, variant.extra);
    }
    return fillersOk;
}

std::string GameServer::VariantRuleText() const
{
    std::string text;
    for (const SimVariant& v : m_Settings.variants)
    {
        text += "[" + std::to_string(v.id) + "]\n";
        if (!v.toClient)
        {
            // The client's requests get the filler bytes before framing.
            const uint32_t filler = static_cast<uint8_t>(kSimFiller) * 0x01010101u;
            // The filler byte is repeated in all four bytes, giving 2779096485, so a len of 1 to 4
            // produces the same bytes in either byte order.
            text += "direct=1\ntype=0\nbeginindex=" + std::to_string(v.offset) + "\nlen=" + std::to_string(v.extra) +
                    "\nvalue=" + std::to_string(filler) + "\n";
            continue;
        }
        if (v.entrySize == 0)
        {
            text += "type=1\nbeginindex=" + std::to_string(v.offset) + "\nlen=" + std::to_string(v.extra) + "\n";
            continue;
        }
        // Each round sees the entries before it already shortened: the step is the plain size.
        text += "type=3\nbeginindex=" + std::to_string(v.listStart) + "\nstep=" + std::to_string(v.entrySize) +
                "\nloopcountbeginindex=" + std::to_string(v.countOffset) +
                "\nloopcountlen=" + std::to_string(v.countWidth) +
                "\nsubtype=1\nsubbeginindex=" + std::to_string(v.offset) + "\nsublen=" + std::to_string(v.extra) + "\n";
    }
    return text;
}

void GameServer::Note(const std::string& line)
{
    m_Log.push_back(line);
}

// At most one branch of the chain answers: for 1015 a pigeon text takes precedence over the legion
// page, even when its echo is off.
void GameServer::AnswerNamedRecords(uint16_t id, const std::string& payload)
{
    if (id == 1004 && m_Settings.talkEcho)
    {
        Note("talk echoed");
        Push(id, payload);
    }
    else if (const std::optional<std::string> pigeon = id == 1015 ? SimPigeonText(payload) : std::nullopt)
    {
        // Converted for the log only; the echo sends the text as it was received.
        Note("pigeon " + SimGbToUtf8(*pigeon));
        if (m_Settings.pigeonEcho)
        {
            const std::string sender = m_Settings.hero.set ? m_Settings.hero.name : std::string("Hero");
            Push(1004, SimTalkRecord(kSimWorldPostChannel, sender, "ALL", *pigeon));
        }
    }
    else if (id == 1015 && !m_Settings.legion.empty())
    {
        for (const GameFrame& frame : SimLegionPage(m_Settings, payload))
            Push(frame.id, frame.payload);
    }
    // Asked for every request id, whatever the chain above did; it is also given the log itself.
    for (const GameFrame& frame : SimBoothAnswer(m_Settings, id, payload, m_Log))
        Push(frame.id, frame.payload);
}

} // namespace GameServerSim
