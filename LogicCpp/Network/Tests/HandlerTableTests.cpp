/*
 * Checks how the handler table dispatches, how the protobuf handler template parses, and how
 * frames pass through a ciphered stream. In the table tests, handlers registered under id 7 write
 * to a journal, which is compared with the calls expected. Hooks change the table while it is
 * being walked, which is where the order and lifetime rules show. The last test joins the parts:
 * framed bytes are enciphered, deciphered in pieces, cut into frames and handed to the handler for
 * their id.
 */
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Network/MsgHandlerMgr.h"
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "LogicCpp/Network/WireSettings.h"
#include "LogicCpp/Plugin/NetCryptor/NetCryptor.h"
#include "LogicCpp/Tests/LogicTestFixture.h"
#include "MsgCommon.pb.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace LogicCpp
{

namespace
{
// Writes one journal line per call, such as a:7/3 for recorder a, id 7, length 3, and only then
// runs the hook, so calls made by the hook appear later. The journal is borrowed and must outlive
// the recorder.
class Recorder : public IMsgHandlerBase
{
public:
    Recorder(std::vector<std::string>* journal, std::string name) : m_Journal(journal), m_Name(std::move(name)) {}
    void Execute(short id, unsigned char*, short length) override
    {
        m_Journal->push_back(m_Name + ":" + std::to_string(id) + "/" + std::to_string(length));
        if (onExecute)
            onExecute();
    }
    std::function<void()> onExecute;

private:
    std::vector<std::string>* m_Journal;
    std::string m_Name;
};

// Process notes each message as text: null for a null pointer, otherwise the number of infos.
// hadCached keeps only the latest call's answer, so read it before the next Execute.
class StrInfoHandler : public MsgHandlerTemplate<CppMsgStrInfo>
{
public:
    void Process(CppMsgStrInfo* message) override
    {
        calls.push_back(message == nullptr ? std::string("null") : std::to_string(message->infos_size()));
        hadCached = CachedMessage() != nullptr;
    }
    std::vector<std::string> calls;
    bool hadCached = false;
};

using HandlerTableTest = LogicTest;
} // namespace

TEST_F(HandlerTableTest, RegistrationOrderDuplicatesAndRemoval)
{
    std::vector<std::string> journal;
    Recorder a(&journal, "a"), b(&journal, "b");
    MsgHandlerMgr table;
    table.RegisterHandler(7, &a);
    table.RegisterHandler(7, &b);
    // Registering a again under id 7 must neither add a call nor move a behind b.
    table.RegisterHandler(7, &a);
    table.RegisterHandler(8, &a);
    table.HandleMsg(7, nullptr, 3, false);
    table.HandleMsg(9, nullptr, 3, false);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:7/3", "b:7/3"}));
    // Removal goes by handler, not by id: a leaves both 7 and 8, which empties 8, while 7 still
    // has b.
    table.UnRegisterHandler(&a);
    EXPECT_FALSE(table.HadRegHandler(8));
    EXPECT_TRUE(table.HadRegHandler(7));
    table.Clear();
    EXPECT_FALSE(table.HadRegHandler(7));
    table.RegisterHandler(7, &a);
    EXPECT_TRUE(table.HadRegHandler(7));
}

TEST_F(HandlerTableTest, AHandlerChangingItsListDuringDispatchIsSafe)
{
    std::vector<std::string> journal;
    Recorder a(&journal, "a"), b(&journal, "b"), c(&journal, "c");
    MsgHandlerMgr table;
    table.RegisterHandler(7, &a);
    table.RegisterHandler(7, &b);
    a.onExecute = [&] { table.UnRegisterHandler(&a); };
    b.onExecute = [&] { table.RegisterHandler(7, &c); };
    table.HandleMsg(7, nullptr, 0, false);
    // Nothing is read past the end of a changed list.
    EXPECT_LE(journal.size(), 3u);
    journal.clear();
    // The first dispatch took a out, so b now comes first. Its hook empties the table, so c,
    // registered by b during that dispatch, must not be called: the one entry is b:7/0.
    b.onExecute = [&] { table.Clear(); };
    table.HandleMsg(7, nullptr, 0, false);
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(HandlerTableTest, EveryHandlerIsCalledOnceWhateverTheOthersDoToTheList)
{
    struct Case
    {
        const char* name;
        // d starts unregistered.
        std::function<void(MsgHandlerMgr&, Recorder& a, Recorder& b, Recorder& c, Recorder& d)> arrange;
        std::vector<std::string> expected;
    };
    // Each case starts with a, b and c registered in that order. A handler removed before its turn
    // is skipped, one added during the dispatch is still reached, and one that leaves and returns
    // is not called twice.
    const std::vector<Case> cases = {
        {"a leaves during its call",
         [](MsgHandlerMgr& t, Recorder& a, Recorder&, Recorder&, Recorder&)
         { a.onExecute = [&] { t.UnRegisterHandler(&a); }; },
         {"a:7/0", "b:7/0", "c:7/0"}},
        {"a removes b before b's turn",
         [](MsgHandlerMgr& t, Recorder& a, Recorder& b, Recorder&, Recorder&)
         { a.onExecute = [&] { t.UnRegisterHandler(&b); }; },
         {"a:7/0", "c:7/0"}},
        {"b leaves and registers again",
         [](MsgHandlerMgr& t, Recorder&, Recorder& b, Recorder&, Recorder&)
         {
             b.onExecute = [&]
             {
                 // b now sits behind c, where a plain walk of the list would meet it a second
                 // time; the expected journal has it once.
                 t.UnRegisterHandler(&b);
                 t.RegisterHandler(7, &b);
             };
         },
         {"a:7/0", "b:7/0", "c:7/0"}},
        {"a adds d during the dispatch",
         [](MsgHandlerMgr& t, Recorder& a, Recorder&, Recorder&, Recorder& d)
         { a.onExecute = [&] { t.RegisterHandler(7, &d); }; },
         {"a:7/0", "b:7/0", "c:7/0", "d:7/0"}},
        {"a dispatches the same id again from its call",
         [](MsgHandlerMgr& t, Recorder& a, Recorder&, Recorder&, Recorder&)
         {
             // The flag lives in the closure kept by onExecute and is set before HandleMsg, or a
             // would dispatch without end. Lengths tell the levels apart: a logs 7/0, the inner
             // dispatch runs a, b and c with length 1, then the outer one goes on with b and c at
             // length 0.
             a.onExecute = [&t, nested = false]() mutable
             {
                 if (nested)
                     return;
                 nested = true;
                 t.HandleMsg(7, nullptr, 1, false);
             };
         },
         {"a:7/0", "a:7/1", "b:7/1", "c:7/1", "b:7/0", "c:7/0"}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> journal;
        Recorder a(&journal, "a"), b(&journal, "b"), cc(&journal, "c"), d(&journal, "d");
        MsgHandlerMgr table;
        table.RegisterHandler(7, &a);
        table.RegisterHandler(7, &b);
        table.RegisterHandler(7, &cc);
        // The hooks capture arrange's reference parameters, which refer to this iteration's table
        // and recorders, so they stay valid after arrange returns.
        c.arrange(table, a, b, cc, d);
        table.HandleMsg(7, nullptr, 0, false);
        EXPECT_EQ(journal, c.expected) << c.name;
    }
}

TEST_F(HandlerTableTest, AnOwnedHandlerClearingTheTableOutlivesItsOwnCall)
{
    // Uses its own members after the table was cleared: freed inside its call, the address
    // sanitizer reports the use.
    struct Clearing : IMsgHandlerBase
    {
        MsgHandlerMgr* table = nullptr;
        int calls = 0;
        bool* freed = nullptr;
        ~Clearing() override { *freed = true; }
        void Execute(short, unsigned char*, short) override
        {
            table->Clear();
            // Touches a member after Clear has dropped the handler from the table, so the dispatch
            // has to keep the object alive until Execute returns.
            ++calls;
            EXPECT_FALSE(*freed);
        }
    };
    // Declared before the table and so destroyed after it: the handler's destructor can still
    // write here if the table's own destruction frees it.
    bool freed = false;
    std::vector<std::string> journal;
    Recorder after(&journal, "after");
    MsgHandlerMgr table;
    auto owned = std::make_unique<Clearing>();
    owned->table = &table;
    owned->freed = &freed;
    table.RegisterOwnedHandler(7, std::move(owned));
    table.RegisterHandler(7, &after);
    table.HandleMsg(7, nullptr, 0, false);
    EXPECT_TRUE(freed); // once the dispatch is over
    // The second handler was in the list when the dispatch began, but the table was cleared before
    // its turn.
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(table.HadRegHandler(7));
}

TEST_F(HandlerTableTest, TemplateCachesOneMessageAndReplacesItsFields)
{
    StrInfoHandler handler;
    handler.Execute(5, nullptr, 0);
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"null"}));
    EXPECT_FALSE(handler.hadCached);
    CppMsgStrInfo two;
    two.add_infos("a");
    two.add_infos("b");
    CppMsgStrInfo one;
    one.add_infos("c");
    std::string first = two.SerializeAsString(), second = one.SerializeAsString();
    handler.Execute(5, reinterpret_cast<unsigned char*>(first.data()), static_cast<short>(first.size()));
    handler.Execute(5, reinterpret_cast<unsigned char*>(second.data()), static_cast<short>(second.size()));
    // The last entry is 1, not 3: the second parse replaces the two infos of the first instead of
    // adding to them.
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"null", "2", "1"}));
}

// What the behaviours' network client does with the library: drain, encipher, write; read,
// decipher in whatever pieces arrive, cut frames at their length and hand them back.
TEST_F(HandlerTableTest, FramesSurviveTheCipheredStreamInAnySplit)
{
    int client = CreateNetWork(true, false, false);
    std::vector<std::string> journal;
    Recorder handler(&journal, "h");
    NetWorkLogic::GetNetwork(client)->RegisterHandler(1004, &handler);
    NetWorkLogic::GetNetwork(client)->RegisterHandler(1006, &handler);
    int sendSlot = GetEncryptorIndex(), recvSlot = GetEncryptorIndex();
    CreateEncryptor(sendSlot, 0, 0);
    CreateEncryptor(recvSlot, 0, 0);

    // The peer's side: the same default cipher for its stream to us.
    IEncryptor* peer = CreateDefaultCryptor();
    std::vector<unsigned char> wire;
    for (int i = 0; i < 40; ++i)
    {
        // Total length including the 4-byte header. Frame 0 has no payload, frame 1 carries 37
        // bytes, and frame 7 is 263 long, written as 7 then 1, so the high length byte is used
        // too.
        const int length = 4 + (i * 37) % 300;
        const short id = i % 2 == 0 ? 1004 : 1006;
        std::vector<unsigned char> frame(static_cast<size_t>(length), static_cast<unsigned char>(i));
        frame[0] = static_cast<unsigned char>(length);
        frame[1] = static_cast<unsigned char>(length >> 8);
        frame[2] = static_cast<unsigned char>(id);
        frame[3] = static_cast<unsigned char>(id >> 8);
        wire.insert(wire.end(), frame.begin(), frame.end());
    }
    peer->Encrypt(wire.data(), static_cast<int>(wire.size()));
    peer->Release();

    // Reading: pieces of 1, 3, 7, ... bytes; deciphered as they arrive.
    std::vector<unsigned char> plain;
    size_t at = 0, piece = 1;
    int frames = 0;
    while (at < wire.size())
    {
        const size_t n = std::min(piece, wire.size() - at);
        std::vector<unsigned char> chunk(wire.begin() + static_cast<long>(at),
                                         wire.begin() + static_cast<long>(at + n));
        Decrypt(recvSlot, chunk.data(), static_cast<int>(n));
        plain.insert(plain.end(), chunk.begin(), chunk.end());
        at += n;
        // Sizes go 1, 3, 7, 15, 31, 63 and back to 1, as 127 would pass 97. Pieces therefore end
        // inside headers and inside payloads.
        piece = piece * 2 + 1 > 97 ? 1 : piece * 2 + 1;
        // A piece may complete no frame or more than one. The lengths built above are at least 4,
        // so each pass that does not break erases at least a header and the loop ends.
        while (plain.size() >= 4)
        {
            const int length = plain[0] | (plain[1] << 8);
            if (plain.size() < static_cast<size_t>(length))
                break;
            const short id = static_cast<short>(plain[2] | (plain[3] << 8));
            std::vector<unsigned char> payload(plain.begin() + 4, plain.begin() + length);
            // The buffer handed on is 1024 bytes, with the real payload length passed separately.
            // This also gives frame 0, whose payload is empty, a real address.
            payload.resize(1024);
            if (HadRegNetMsgHandler(client, id))
                HandleNetMsg(client, id, payload.data(), 1024, static_cast<short>(length - 4));
            plain.erase(plain.begin(), plain.begin() + length);
            ++frames;
        }
    }
    EXPECT_EQ(frames, 40);
    ASSERT_EQ(journal.size(), 40u);
    EXPECT_EQ(journal[0], "h:1004/0");
    EXPECT_EQ(journal[1], "h:1006/37");
    EXPECT_EQ(journal[39], "h:1006/" + std::to_string((39 * 37) % 300));

    // And out: what the client enciphers the peer deciphers to the frames queued.
    unsigned char bytes[3] = {1, 2, 3};
    SendArrayData(client, 1010, bytes, 3);
    std::vector<unsigned char> block(static_cast<size_t>(GetSendNetMsgSize(client)));
    GetSendNetBuf(client, block.data());
    Encrypt(sendSlot, block.data(), static_cast<int>(block.size()));
    IEncryptor* server = CreateDefaultCryptor();
    server->Decrypt(block.data(), static_cast<int>(block.size()));
    server->Release();
    // 7 is the 4-byte header plus 3 payload bytes, and 1010 is 0x03F2, low byte first.
    EXPECT_EQ(block, (std::vector<unsigned char>{7, 0, 0xF2, 0x03, 1, 2, 3}));
}

} // namespace LogicCpp
