// The built-in messages: one golden table of bodies (each also read back), every body cut at
// every length, and seeded random fields through a round trip.
#include "Platform/ManagedRuntime/Corlib.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/messages/SystemMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

namespace SystemMessagesTests
{
namespace
{
namespace NS = OrvaneEngine::Networking::NetworkSystem;
using OrvaneEngine::Vector3;
using OrvaneEngine::Networking::ByteArray;
using OrvaneEngine::Networking::MessageBase;
using OrvaneEngine::Networking::MsgType;
using OrvaneEngine::Networking::NetworkHash128;
using OrvaneEngine::Networking::NetworkInstanceId;
using OrvaneEngine::Networking::NetworkReader;
using OrvaneEngine::Networking::NetworkSceneId;
using OrvaneEngine::Networking::NetworkWriter;
using Bytes = std::vector<uint8_t>;

// Every call copies the bytes into a new shared array, so a reader or message built from it shares
// no storage with the row or literal it came from.
ByteArray Array(const Bytes& bytes)
{
    return std::make_shared<Bytes>(bytes);
}

// Yields the bare body: no StartMessage or FinishMessage is called, so there is no size or type
// header in front. A NullReferenceException from an absent list passes through to the caller, and
// the reading-rules test relies on that.
Bytes Serialized(const MessageBase& message)
{
    NetworkWriter writer;
    message.Serialize(writer);
    return *writer.ToArray();
}

// What a message writes before its serializer stops, when it stops (an absent list).
Bytes SerializedPrefix(const MessageBase& message)
{
    // The writer is declared outside the try so that the bytes written before the exception are
    // still there to return.
    NetworkWriter writer;
    // Only the absent-list exception is swallowed. Any other exception escapes and fails the test,
    // so a new kind of serializer error cannot pass for a short prefix.
    try
    {
        message.Serialize(writer);
    }
    catch (const System::NullReferenceException&)
    {
    }
    return *writer.ToArray();
}

// One golden case. Both factories return the base type, so the tests can run each message class
// through the same Serialize and Deserialize calls.
struct Row
{
    // Points at a string literal in GoldenRows and is used only for failure traces.
    const char* name;
    std::function<std::unique_ptr<MessageBase>()> make; // the filled message
    // Makes a default-constructed message of the same class, so whatever it holds after a read
    // came from the body or from its defaults.
    std::function<std::unique_ptr<MessageBase>()> fresh;
    // The exact body expected from make, without a frame header. It is also the input for the
    // read-back and for each cut.
    Bytes bytes;
    // Where each field ends in the body: a cut at or after an end keeps that field.
    std::vector<size_t> fieldEnds;
};

// T must be named by the caller, since it cannot be deduced from a lambda. Naming it also fixes
// the parameter type, which lets rows pass generic lambdas taking auto&.
template<class T>
Row RowOf(const char* name, std::function<void(T&)> fill, Bytes bytes, std::vector<size_t> fieldEnds)
{
    // The fill function is captured by copy, so make stays usable after RowOf returns and builds
    // an independent message on each call.
    return Row{name,
               [fill]
               {
                   auto message = std::make_unique<T>();
                   fill(*message);
                   return message;
               },
               [] { return std::make_unique<T>(); }, std::move(bytes), std::move(fieldEnds)};
}

// Gives the sixteen bytes the values 1 to 16. All differ, so a swapped or skipped byte shows up in
// the body; the loop in GoldenRows writes the same run.
NetworkHash128 CountingHash()
{
    NetworkHash128 hash;
    for (size_t i = 0; i < 16; ++i)
        hash.Byte(i) = static_cast<uint8_t>(i + 1);
    return hash;
}

// Builds the table afresh for each test that asks for it. A new row needs a body worked out by
// hand and field ends in ascending order, the last one equal to the body's length, because the cut
// test takes the last end that fits.
std::vector<Row> GoldenRows()
{
    // Net id 300 in packed form. Values from 241 to 2287 take two bytes, 241 + (v - 240) / 256 and
    // then (v - 240) % 256: here 60 is left, giving F1 3C.
    Bytes spawn = {0xF1, 0x3C};
    for (uint8_t i = 1; i <= 16; ++i)
        spawn.push_back(i);
    // The floats 1, 2 and 3, four little-endian bytes each: 1.0 is 3F800000 and so travels as 00
    // 00 80 3F.
    const Bytes position = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40};
    spawn.insert(spawn.end(), position.begin(), position.end());
    // The payload was never set, so it adds just its 16-bit size of 0. The body is then 2 + 16 +
    // 12 + 2 = 32 bytes, matching the last field end of the row.
    spawn.insert(spawn.end(), {0x00, 0x00});
    Bytes spawnScene = {0x01, 0x02};
    // Growing from 2 to 14 bytes adds twelve zeros, which are the three floats of a position left
    // at its default.
    spawnScene.resize(14, 0);
    spawnScene.insert(spawnScene.end(), {0x01, 0x00, 0x09});

    std::vector<Row> rows;
    // The three classes without fields have empty bodies. The cut test makes no pass for them,
    // since no cut is shorter than 0 bytes.
    rows.push_back(RowOf<NS::ReadyMessage>("Ready", [](auto&) {}, {}, {}));
    rows.push_back(RowOf<NS::NotReadyMessage>("NotReady", [](auto&) {}, {}, {}));
    rows.push_back(RowOf<NS::EmptyMessage>("Empty", [](auto&) {}, {}, {}));
    // A string is a 16-bit little-endian byte count followed by its bytes. Its only end is 5, as a
    // cut inside the text keeps nothing of it.
    rows.push_back(
        RowOf<NS::StringMessage>("String", [](auto& m) { m.value = "abc"; }, {0x03, 0x00, 0x61, 0x62, 0x63}, {5}));
    // A packed integer goes out as its unsigned 32-bit pattern, so -1 is FFFFFFFF and takes the
    // widest form: the marker FB and four bytes.
    rows.push_back(
        RowOf<NS::IntegerMessage>("Integer", [](auto& m) { m.value = -1; }, {0xFB, 0xFF, 0xFF, 0xFF, 0xFF}, {5}));
    // 4464 is 0x1170, written low byte first as 70 11. This field has a fixed width of two bytes
    // and is not packed.
    rows.push_back(RowOf<NS::ErrorMessage>("Error", [](auto& m) { m.errorCode = 4464; }, {0x70, 0x11}, {2}));
    rows.push_back(RowOf<NS::AddPlayerMessage>("AddPlayer none", [](auto& m) { m.playerControllerId = 0; },
                                               {0x00, 0x00, 0x00, 0x00}, {2, 4}));
    // The player id is a plain 16-bit value here, so -2 is FE FF. The size 2 follows as 02 00,
    // then the two bytes, which makes the second field end at 2 + 2 + 2 = 6.
    rows.push_back(RowOf<NS::AddPlayerMessage>("AddPlayer extra",
                                               [](auto& m)
                                               {
                                                   m.playerControllerId = -2;
                                                   m.extraMessageBytes = Array({1, 2});
                                                   m.extraMessageSize = 2;
                                               },
                                               {0xFE, 0xFF, 0x02, 0x00, 0x01, 0x02}, {2, 6}));
    rows.push_back(
        RowOf<NS::RemovePlayerMessage>("RemovePlayer", [](auto& m) { m.playerControllerId = 7; }, {0x07, 0x00}, {2}));
    rows.push_back(RowOf<NS::ObjectSpawnMessage>("ObjectSpawn",
                                                 [](auto& m)
                                                 {
                                                     m.netId = NetworkInstanceId(300);
                                                     m.assetId = CountingHash();
                                                     m.position = Vector3(1, 2, 3);
                                                 },
                                                 spawn, {2, 18, 30, 32}));
    // Two one-byte ids end at 1 and 2, the position at 14, and the payload with its two-byte size
    // and single byte at 17.
    rows.push_back(RowOf<NS::ObjectSpawnSceneMessage>("ObjectSpawnScene",
                                                      [](auto& m)
                                                      {
                                                          m.netId = NetworkInstanceId(1);
                                                          m.sceneId = NetworkSceneId(2);
                                                          m.payload = Array({9});
                                                      },
                                                      spawnScene, {1, 2, 14, 17}));
    rows.push_back(
        RowOf<NS::ObjectSpawnFinishedMessage>("ObjectSpawnFinished", [](auto& m) { m.state = 1; }, {0x01}, {1}));
    // 241 is the smallest value that needs two packed bytes, so this row pins the boundary: F1 and
    // then 241 - 240 = 1.
    rows.push_back(RowOf<NS::ObjectDestroyMessage>("ObjectDestroy", [](auto& m) { m.netId = NetworkInstanceId(241); },
                                                   {0xF1, 0x01}, {2}));
    // In this message the player id is packed, unlike in AddPlayer and RemovePlayer. It is widened
    // with its sign first, so -1 costs five bytes and the body ends at 1 + 5 = 6.
    rows.push_back(RowOf<NS::OwnerMessage>("Owner",
                                           [](auto& m)
                                           {
                                               m.netId = NetworkInstanceId(5);
                                               m.playerControllerId = -1;
                                           },
                                           {0x05, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF}, {1, 6}));
    rows.push_back(RowOf<NS::ClientAuthorityMessage>("ClientAuthority",
                                                     [](auto& m)
                                                     {
                                                         m.netId = NetworkInstanceId(7);
                                                         m.authority = true;
                                                     },
                                                     {0x07, 0x01}, {1, 2}));
    // An array in the middle of a body checks that the fields after it still line up: size and two
    // bytes end at 5, the flag at 6, and 250 packs to F1 0A and ends at 8.
    rows.push_back(RowOf<NS::OverrideTransformMessage>("OverrideTransform",
                                                       [](auto& m)
                                                       {
                                                           m.netId = NetworkInstanceId(3);
                                                           m.payload = Array({4, 5});
                                                           m.flag = true;
                                                           m.number = 250;
                                                       },
                                                       {0x03, 0x02, 0x00, 0x04, 0x05, 0x01, 0xF1, 0x0A}, {1, 5, 6, 8}));
    // The two FB bytes in a row differ in meaning: the first is the packed marker, the second the
    // low byte of -5, which is FFFFFFFB. The time 0.5 is 3F000000 as a raw float.
    rows.push_back(RowOf<NS::AnimationMessage>(
        "Animation",
        [](auto& m)
        {
            m.netId = NetworkInstanceId(2);
            m.stateHash = -5;
            m.normalizedTime = 0.5f;
            m.parameters = Array({1});
        },
        {0x02, 0xFB, 0xFB, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x3F, 0x01, 0x00, 0x01}, {1, 6, 10, 13}));
    // The parameters are left unset, and an absent array still writes its two-byte size of 0.
    rows.push_back(RowOf<NS::AnimationParametersMessage>(
        "AnimationParameters", [](auto& m) { m.netId = NetworkInstanceId(2); }, {0x02, 0x00, 0x00}, {1, 3}));
    rows.push_back(RowOf<NS::AnimationTriggerMessage>("AnimationTrigger",
                                                      [](auto& m)
                                                      {
                                                          m.netId = NetworkInstanceId(2);
                                                          m.hash = 100;
                                                      },
                                                      {0x02, 0x64}, {1, 2}));
    rows.push_back(RowOf<NS::LobbyReadyToBeginMessage>("LobbyReadyToBegin",
                                                       [](auto& m)
                                                       {
                                                           m.slotId = 3;
                                                           m.readyState = true;
                                                       },
                                                       {0x03, 0x01}, {1, 2}));
    // The authority flag is left at its default and appears as the closing 00.
    rows.push_back(RowOf<NS::PeerAuthorityMessage>("PeerAuthority",
                                                   [](auto& m)
                                                   {
                                                       m.connectionId = 1;
                                                       m.netId = NetworkInstanceId(2);
                                                   },
                                                   {0x01, 0x02, 0x00}, {1, 2, 3}));
    // The player count is one packed byte at offset 7, and the one player follows as id 9 and a
    // five-byte -1. The count has no end of its own: cuts from 8 to 13 bytes are held only to the
    // first 7.
    rows.push_back(RowOf<NS::PeerInfoMessage>(
        "PeerInfo",
        [](auto& m)
        {
            m.connectionId = 2;
            m.address = "h";
            m.port = 80;
            m.isYou = true;
            m.playerIds = std::vector<NS::PeerInfoPlayer>{{NetworkInstanceId(9), -1}};
        },
        {0x02, 0x01, 0x00, 0x68, 0x50, 0x00, 0x01, 0x01, 0x09, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF}, {1, 4, 5, 6, 7, 14}));
    // The port 7777 shows the three-byte packed form for 2288 and above: F9, then 7777 - 2288 =
    // 5489 as 15 71, high byte first. The peer has no player list, which writes a count of 0.
    rows.push_back(RowOf<NS::PeerListMessage>(
        "PeerList",
        [](auto& m)
        {
            m.oldServerConnectionId = 3;
            NS::PeerInfoMessage peer;
            peer.connectionId = 1;
            peer.address = "abc";
            peer.port = 7777;
            peer.isHost = true;
            m.peers = std::vector<NS::PeerInfoMessage>{peer};
        },
        {0x03, 0x01, 0x00, 0x01, 0x03, 0x00, 0x61, 0x62, 0x63, 0xF9, 0x15, 0x71, 0x01, 0x00, 0x00},
        // Below 10 bytes the one peer cannot fit what is left: the list is never made.
        {1, 12, 13, 14, 15}));
    // The player id is a single packed byte here. The extra bytes end at 3 + 2 + 3 = 8.
    rows.push_back(RowOf<NS::ReconnectMessage>("Reconnect",
                                               [](auto& m)
                                               {
                                                   m.oldConnectionId = 4;
                                                   m.playerControllerId = 1;
                                                   m.netId = NetworkInstanceId(6);
                                                   m.extraMessageBytes = Array({7, 8, 9});
                                                   m.extraMessageSize = 3;
                                               },
                                               {0x04, 0x01, 0x06, 0x03, 0x00, 0x07, 0x08, 0x09}, {1, 2, 3, 8}));
    // The list is made but empty, because an absent one cannot be serialized. Its body is only the
    // 16-bit count.
    rows.push_back(RowOf<NS::CRCMessage>("CRC none", [](auto& m) { m.scripts.emplace(); }, {0x00, 0x00}, {2}));
    // The first end is 6 and not 2, since the count alone keeps nothing: it is written back only
    // once the list exists, and a cut at 2 leaves no room for the entry.
    rows.push_back(RowOf<NS::CRCMessage>("CRC",
                                         [](auto& m) {
                                             m.scripts = std::vector<NS::CRCMessageEntry>{{"ab", 1}};
                                         },
                                         {0x01, 0x00, 0x02, 0x00, 0x61, 0x62, 0x01}, {6, 7}));
    return rows;
}

// Checks both directions for each row. The second comparison serializes what was read, so the
// classes need no equality operator, and a field that was read into the wrong place still shows up
// as different bytes.
TEST(SystemMessages, GoldenBodiesReadBack)
{
    for (const Row& row : GoldenRows())
    {
        SCOPED_TRACE(row.name);
        const auto message = row.make();
        EXPECT_EQ(Serialized(*message), row.bytes);
        auto read = row.fresh();
        NetworkReader reader(Array(row.bytes));
        read->Deserialize(reader);
        // An unread remainder would mean that the reader and the writer disagree on the layout
        // even if the fields happen to match.
        EXPECT_EQ(reader.Remaining(), 0u) << "reads exactly its body";
        EXPECT_EQ(Serialized(*read), row.bytes) << "reads back the same fields";
    }
}

// Gathers the cases in which what is read differs from what was set, or in which reading depends
// on what the message held before. The golden table cannot show these, as it reads each body into
// a default message and compares bytes.
TEST(SystemMessages, ReadingRulesThatDifferFromAMirror)
{
    // A whole frame puts a 16-bit body size and a 16-bit type before the body. Ready has no body,
    // so the size is 0 and the type 0x23 follows, both low byte first.
    NetworkWriter frame;
    frame.StartMessage(MsgType::Ready);
    frame.Write(NS::ReadyMessage());
    frame.FinishMessage();
    EXPECT_EQ(*frame.ToArray(), (Bytes{0x00, 0x00, 0x23, 0x00}));

    // A size of 0 gives a null array, not an empty one, so code that handles the message must test
    // for null before it looks at the bytes.
    NetworkReader addPlayer(Array({0x00, 0x00, 0x00, 0x00}));
    const auto added = addPlayer.ReadMessage<NS::AddPlayerMessage>();
    EXPECT_EQ(added.extraMessageBytes, nullptr);
    EXPECT_EQ(added.extraMessageSize, 0);

    NS::ObjectSpawnMessage spawn;
    spawn.payload = Array({});
    const Bytes body = Serialized(spawn);
    EXPECT_EQ((Bytes(body.end() - 2, body.end())), (Bytes{0x00, 0x00})) << "an empty payload writes a size of 0";
    NetworkReader spawnReader(Array(body));
    EXPECT_EQ(spawnReader.ReadMessage<NS::ObjectSpawnMessage>().payload, nullptr) << "and reads back null";

    NetworkReader crc(Array({0x00, 0x00}));
    const auto scripts = crc.ReadMessage<NS::CRCMessage>().scripts;
    // This has to be an ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(scripts.has_value()) << "no entries read back as an empty list, not an absent one";
    EXPECT_TRUE(scripts->empty());

    NS::ErrorMessage error;
    // 70000 - 65536 = 4464, the same value the golden Error row uses.
    error.errorCode = 70000;
    NetworkReader errorReader(Array(Serialized(error)));
    EXPECT_EQ(errorReader.ReadMessage<NS::ErrorMessage>().errorCode, 4464) << "only the low 16 bits travel";

    NS::IntegerMessage minusOne(-1);
    NetworkReader integerReader(Array(Serialized(minusOne)));
    EXPECT_EQ(integerReader.ReadMessage<NS::IntegerMessage>().value, -1);

    // A size field follows the array read, not the wire; a size of 0 writes no bytes.
    NS::ReconnectMessage reconnect;
    // The array holds three bytes but the size field says 0, and the size decides. The result is
    // one byte each for two ids and the net id, then the two-byte size.
    reconnect.extraMessageBytes = Array({1, 2, 3});
    reconnect.extraMessageSize = 0;
    EXPECT_EQ(Serialized(reconnect), (Bytes{0x00, 0x00, 0x00, 0x00, 0x00}));

    // A player count of 0 leaves the players as they were.
    NS::PeerInfoMessage peer;
    peer.playerIds = std::vector<NS::PeerInfoPlayer>{{NetworkInstanceId(1), 2}};
    // Seven zero bytes are the shortest possible peer: connection id, two bytes of string length,
    // port, two flags and the player count.
    NetworkReader noPlayers(Array({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    peer.Deserialize(noPlayers);
    ASSERT_TRUE(peer.playerIds.has_value());
    EXPECT_EQ(peer.playerIds->size(), 1u);
    // The body replaced the other fields with zeros even though the players stayed. The empty
    // address leaves nothing between its colon and the one before the port, and booleans print
    // capitalised.
    EXPECT_EQ(peer.ToString(), "PeerInfo conn:0 addr::0 host:False isYou:False");

    // Absent lists cannot be written.
    EXPECT_THROW(Serialized(NS::PeerListMessage()), System::NullReferenceException);
    EXPECT_THROW(Serialized(NS::CRCMessage()), System::NullReferenceException);
}

// Feeds each proper prefix of each golden body to a fresh message. The read must raise, and the
// fields completed before that must already be stored in the message, which shows that Deserialize
// assigns as it goes.
TEST(SystemMessages, EveryCutBodyRaisesAndKeepsTheFieldsReadSoFar)
{
    for (const Row& row : GoldenRows())
    {
        // The full length is left out, because a complete body reads without raising.
        for (size_t cut = 0; cut < row.bytes.size(); ++cut)
        {
            SCOPED_TRACE(std::string(row.name) + " cut at " + std::to_string(cut));
            auto read = row.fresh();
            NetworkReader reader(Array(Bytes(row.bytes.begin(), row.bytes.begin() + cut)));
            EXPECT_THROW(read->Deserialize(reader), System::IndexOutOfRangeException);
            // Finds the last field that is wholly inside the cut. For the body of AddPlayer extra,
            // with ends 2 and 6, a cut at 4 gives 2: the player id must survive and the half-read
            // array is not checked.
            size_t kept = 0;
            for (size_t end : row.fieldEnds)
            {
                if (end <= cut)
                    kept = end;
            }
            // A cut before a list was made leaves that list absent, and serializing it raises, so
            // only the prefix can be compared.
            const Bytes again = SerializedPrefix(*read);
            // Stops the test before the iterators below could run past the end of a shorter
            // result.
            ASSERT_GE(again.size(), kept);
            EXPECT_EQ((Bytes(again.begin(), again.begin() + kept)),
                      (Bytes(row.bytes.begin(), row.bytes.begin() + kept)));
        }
    }
}

// Each body announces far more elements than its remaining bytes could hold. The read must end in
// the same exception as any short body, rather than in a failed allocation.
TEST(SystemMessages, HostileCountsRaiseBeforeAllocating)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::function<void(NetworkReader&)> read;
    };
    // The count in each body stands where the layout expects it: after one id byte for peers,
    // after the six bytes of an otherwise empty peer for players, and at the very start for
    // scripts. One to three bytes follow it.
    const Case cases[] = {
        {"65535 peers",
         {0x00, 0xFF, 0xFF, 0x01, 0x02, 0x03},
         [](NetworkReader& r) { r.ReadMessage<NS::PeerListMessage>(); }},
        {"2^32-1 players",
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},
         [](NetworkReader& r) { r.ReadMessage<NS::PeerInfoMessage>(); }},
        {"65535 scripts", {0xFF, 0xFF, 0x00, 0x00}, [](NetworkReader& r) { r.ReadMessage<NS::CRCMessage>(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetworkReader reader(Array(c.bytes));
        EXPECT_THROW(c.read(reader), System::IndexOutOfRangeException);
    }
    // An absent list stays absent when its count does not fit.
    NS::PeerListMessage list;
    // Reuses the peers body, this time on a message the test keeps, so its state after the
    // exception can be examined.
    NetworkReader reader(Array(cases[0].bytes));
    EXPECT_THROW(list.Deserialize(reader), System::IndexOutOfRangeException);
    EXPECT_FALSE(list.peers.has_value());
    EXPECT_EQ(list.oldServerConnectionId, 0);
}

// Seeded random fields for every class.
struct RandomFields
{
    // Public, because some makers draw from it directly for bytes and small ranges.
    std::mt19937 random{213};
    // The random shift of 0 to 31 spreads the results over all bit lengths. Plain 32-bit draws
    // would nearly all take the five-byte packed form and leave the shorter ones untested.
    uint32_t U32() { return random() >> (random() % 32); }
    // Flips the sign about half the time, so small negative numbers occur too. They are worth
    // having because even -1 needs the full packed width.
    int32_t I32()
    {
        const int32_t magnitude = static_cast<int32_t>(U32());
        return magnitude * ((random() & 1) != 0 ? -1 : 1);
    }
    int16_t I16() { return static_cast<int16_t>(random()); }
    bool Bool() { return (random() & 1) != 0; }
    NetworkInstanceId Id() { return NetworkInstanceId(U32()); }
    // Gives 0 to 19 letters, so an empty string can occur. About one in four gains a character of
    // two UTF-8 bytes, which makes the byte count differ from the character count.
    std::string Text()
    {
        std::string text(random() % 20, 'a');
        for (char& c : text)
            c = static_cast<char>('a' + random() % 26);
        return (random() % 4) == 0 ? text + "\xc3\xa9" : text;
    }
    // Returns null about one time in four and otherwise 1 to 40 bytes. It never returns an empty
    // array, which would write the same size of 0 as null.
    ByteArray Blob()
    {
        if (random() % 4 == 0)
            return nullptr;
        ByteArray bytes = std::make_shared<Bytes>(1 + random() % 40);
        for (uint8_t& b : *bytes)
            b = static_cast<uint8_t>(random());
        return bytes;
    }
    NS::PeerInfoMessage Peer()
    {
        NS::PeerInfoMessage peer;
        peer.connectionId = I32();
        peer.address = Text();
        peer.port = I32();
        peer.isHost = Bool();
        peer.isYou = Bool();
        // The player list is either absent or has 1 to 4 entries. An absent one is written as a
        // count of 0.
        if (Bool())
        {
            peer.playerIds.emplace(1 + random() % 4);
            for (NS::PeerInfoPlayer& player : *peer.playerIds)
                player = {Id(), I16()};
        }
        return peer;
    }
};

// Writes a random message, reads it into another one and compares the bytes of both. Bytes are
// compared rather than fields, so floats need no tolerance and null and absent values need no
// special case.
TEST(SystemMessages, SeededRandomFieldsRoundTrip)
{
    RandomFields r;
    // The makers return pointers to the derived classes, which std::function converts to the base
    // pointer. They hold the generator by reference, so each call goes on with the same sequence.
    std::vector<std::function<std::unique_ptr<MessageBase>()>> makers = {
        [&] { return std::make_unique<NS::StringMessage>(r.Text()); },
        [&] { return std::make_unique<NS::IntegerMessage>(r.I32()); },
        [&]
        {
            auto m = std::make_unique<NS::ErrorMessage>();
            // Stays within 0 to 65535, the values that 16 bits can carry unchanged.
            m->errorCode = static_cast<int32_t>(r.random() % 65536);
            return m;
        },
        [&]
        {
            auto m = std::make_unique<NS::AddPlayerMessage>();
            m->playerControllerId = r.I16();
            m->extraMessageBytes = r.Blob();
            // The size has to be set by hand, since the serializer goes by this field and not by
            // the array's length; left at 0, no extra bytes would be written.
            m->extraMessageSize =
                m->extraMessageBytes != nullptr ? static_cast<int32_t>(m->extraMessageBytes->size()) : 0;
            return m;
        },
        [&]
        {
            auto m = std::make_unique<NS::RemovePlayerMessage>();
            m->playerControllerId = r.I16();
            return m;
        },
        [&]
        {
            auto m = std::make_unique<NS::ObjectSpawnMessage>();
            m->netId = r.Id();
            for (size_t i = 0; i < 16; ++i)
                m->assetId.Byte(i) = static_cast<uint8_t>(r.random());
            // A large integer may be rounded when it becomes a float, but that happens before the
            // first write, so both serializations see the same value.
            m->position = Vector3(static_cast<float>(r.I32()), 0.25f, -1.5f);
            m->payload = r.Blob();
            return m;
        },
        [&]
        {
            auto m = std::make_unique<NS::ObjectSpawnSceneMessage>();
            m->netId = r.Id();
            m->sceneId = NetworkSceneId(r.U32());
            m->position = Vector3(1.0f, static_cast<float>(r.I32()), 3.0f);
            m->payload = r.Blob();
            return m;
        },
        [&]
        {
            auto m = std::make_unique<NS::ObjectSpawnFinishedMessage>();
            m->state = r.U32();
            return m;
        },
        [&]
        {
            auto m = std::make_unique<NS::ObjectDestroyMessage>();
            m->netId = r.Id();
            return m;
        },
        [&]
        {
            auto m = std::make_unique<NS::OwnerMessage>();
            m->netId = r.Id();
            m->playerControllerId = r.I16();
            return m;
        },
        [&]
        {
            auto m = std::make_unique<NS::ClientAuthorityMessage>();
            m->netId = r.Id();
            m->authority = r.Bool();
            return m;
        },
        [&]
        {
            auto m = std::make_unique<NS::OverrideTransformMessage>();
            m->netId = r.Id();
            m->payload = r.Blob();
            m->flag = r.Bool();
            m->number = r.I32();
            return m;
        },
        [&]
        {
            auto m = std::make_unique<NS::AnimationMessage>();
            m->netId = r.Id();
            m->stateHash = r.I32();
            // Dividing by 7 gives fractions with no exact binary form, which checks that the
            // float's bits travel unchanged.
            m->normalizedTime = static_cast<float>(r.I32()) / 7.0f;
            m->parameters = r.Blob();
            return m;
        },
        [&]
        {
            auto m = std::make_unique<NS::AnimationParametersMessage>();
            m->netId = r.Id();
            m->parameters = r.Blob();
            return m;
        },
        [&]
        {
            auto m = std::make_unique<NS::AnimationTriggerMessage>();
            m->netId = r.Id();
            m->hash = r.I32();
            return m;
        },
        [&]
        {
            auto m = std::make_unique<NS::LobbyReadyToBeginMessage>();
            m->slotId = static_cast<uint8_t>(r.random());
            m->readyState = r.Bool();
            return m;
        },
        [&]
        {
            auto m = std::make_unique<NS::PeerAuthorityMessage>();
            m->connectionId = r.I32();
            m->netId = r.Id();
            m->authorityState = r.Bool();
            return m;
        },
        [&] { return std::make_unique<NS::PeerInfoMessage>(r.Peer()); },
        [&]
        {
            auto m = std::make_unique<NS::PeerListMessage>();
            m->oldServerConnectionId = r.I32();
            // The list must exist even when the loop below adds no peer, because an absent list
            // makes Serialize raise.
            m->peers.emplace();
            for (uint32_t i = r.random() % 4; i > 0; --i)
                m->peers->push_back(r.Peer());
            return m;
        },
        [&]
        {
            auto m = std::make_unique<NS::ReconnectMessage>();
            m->oldConnectionId = r.I32();
            m->playerControllerId = r.I16();
            m->netId = r.Id();
            m->extraMessageBytes = r.Blob();
            m->extraMessageSize =
                m->extraMessageBytes != nullptr ? static_cast<int32_t>(m->extraMessageBytes->size()) : 0;
            return m;
        },
        [&]
        {
            auto m = std::make_unique<NS::CRCMessage>();
            // As with the peers, an empty list can be written and an absent one cannot.
            m->scripts.emplace();
            for (uint32_t i = r.random() % 5; i > 0; --i)
                m->scripts->push_back({r.Text(), static_cast<uint8_t>(r.random())});
            return m;
        },
    };
    // Has to be raised together with the list when a class with fields is added. Ready, NotReady
    // and Empty are not counted, as they have nothing to randomise.
    ASSERT_EQ(makers.size(), 21u) << "every class with fields";
    for (size_t kind = 0; kind < makers.size(); ++kind)
    {
        for (int round = 0; round < 50; ++round)
        {
            const auto message = makers[kind]();
            const Bytes bytes = Serialized(*message);
            // The target is a second random message and not a fresh one. A field that Deserialize
            // failed to overwrite would keep its old random value and show up in the comparison.
            auto read = makers[kind]();
            // A player count of 0 keeps the players a message had: read those into a fresh one.
            if (dynamic_cast<NS::PeerInfoMessage*>(read.get()) != nullptr)
                read = std::make_unique<NS::PeerInfoMessage>();
            NetworkReader reader(Array(bytes));
            read->Deserialize(reader);
            // ASSERT ends the whole test at the first mismatch. The printed index counts from 0 in
            // the makers list, so 3 is AddPlayer.
            ASSERT_EQ(reader.Remaining(), 0u) << kind;
            ASSERT_EQ(Serialized(*read), bytes) << kind << " round " << round;
        }
    }
}
} // namespace
} // namespace SystemMessagesTests
