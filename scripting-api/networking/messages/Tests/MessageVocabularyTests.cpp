// The log filter's six tests, the id labels and the byte dump, and reading a message on from
// the reader's position.
#include "scripting-api/networking/NetworkingRegistration.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/messages/SystemMessages.h"

#include <gtest/gtest.h>

namespace MessageVocabularyTests
{
namespace
{
using namespace OrvaneEngine::Networking;

// LogFilter's level is static state shared by the whole test program, so the fixture puts it back
// after each test, even one that stopped at a failed assertion.
class MessageVocabulary : public ::testing::Test
{
protected:
    void TearDown() override { ResetNetworkingForTests(); }
};

TEST_F(MessageVocabulary, LogFilterTestsFollowTheLevel)
{
    struct Row
    {
        int level;
        bool dev, debug, info, warn, error, fatal;
    };
    // Level 0 lets dev through, level 2 cuts dev and debug but keeps info and above, and level 6
    // silences even fatal.
    const Row rows[] = {
        {0, true, true, true, true, true, true},
        {2, false, false, true, true, true, true},
        {6, false, false, false, false, false, false},
    };
    EXPECT_EQ(LogFilter::get_currentLogLevel(), 2) << "the level starts at 2";
    for (const Row& row : rows)
    {
        LogFilter::set_currentLogLevel(row.level);
        SCOPED_TRACE(row.level);
        EXPECT_EQ(LogFilter::get_logDev(), row.dev);
        EXPECT_EQ(LogFilter::get_logDebug(), row.debug);
        EXPECT_EQ(LogFilter::get_logInfo(), row.info);
        EXPECT_EQ(LogFilter::get_logWarn(), row.warn);
        EXPECT_EQ(LogFilter::get_logError(), row.error);
        EXPECT_EQ(LogFilter::get_logFatal(), row.fatal);
    }
    // Called here as well as in TearDown because the return to level 2 is itself under test.
    ResetNetworkingForTests();
    EXPECT_EQ(LogFilter::get_currentLogLevel(), 2);
}

TEST_F(MessageVocabulary, LabelsOfIds)
{
    EXPECT_EQ(MsgType::MsgTypeToString(-1), "");
    EXPECT_EQ(MsgType::MsgTypeToString(48), "");
    // An id inside the range but without a name gives its number in brackets, while -1 and 48,
    // outside it, give an empty string.
    EXPECT_EQ(MsgType::MsgTypeToString(20), "[20]");
    EXPECT_EQ(MsgType::MsgTypeToString(35), "Ready");
    EXPECT_EQ(MsgType::MsgTypeToString(0), "None");
    EXPECT_EQ(MsgType::MsgTypeToString(17), "PeerClientAuthority");
    EXPECT_EQ(MsgType::MsgTypeToString(18), "[18]");
    EXPECT_EQ(MsgType::MsgTypeToString(31), "[31]");
    EXPECT_EQ(MsgType::MsgTypeToString(32), "Connect");
    EXPECT_EQ(MsgType::MsgTypeToString(47), "ReconnectPlayer");
    // Every assigned id has a label of its own.
    int labelled = 0;
    for (int16_t id = 0; id <= MsgType::HighestSystemId; ++id)
    {
        // A leading bracket marks an unassigned id. front() needs a non-empty label, so the loop
        // must stay within the range.
        if (MsgType::MsgTypeToString(id).front() != '[')
            ++labelled;
    }
    EXPECT_EQ(labelled, 34);
}

TEST_F(MessageVocabulary, DumpListsTheFirstBytes)
{
    const ByteArray bytes = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 255});
    // Each byte is followed by a space, the last included, and the second argument is how many
    // bytes to list.
    EXPECT_EQ(NetworkMessage::Dump(bytes, 3), "[1 2 255 ]");
    EXPECT_EQ(NetworkMessage::Dump(bytes, 2), "[1 2 ]");
    EXPECT_EQ(NetworkMessage::Dump(bytes, 0), "[]");
    EXPECT_THROW(NetworkMessage::Dump(bytes, 4), System::IndexOutOfRangeException);
}

TEST_F(MessageVocabulary, ReadMessageContinuesFromTheReadersPosition)
{
    NetworkWriter writer;
    writer.Write(static_cast<uint8_t>(9));
    // As unsigned, -7 is 4,294,967,289, which packs to a marker and four bytes, so the body is 1 +
    // 5 + 1 = 7 bytes.
    writer.WritePackedUInt32(static_cast<uint32_t>(-7));
    writer.WritePackedUInt32(11);
    NetworkReader reader(writer.ToArray());
    NetworkMessage message;
    // The message only points at the reader, so the reader must outlive it.
    message.reader = &reader;
    EXPECT_EQ(reader.ReadByte(), 9) << "a handler read part of the body first";
    EXPECT_EQ(message.ReadMessage<NetworkSystem::IntegerMessage>().value, -7);
    NetworkSystem::IntegerMessage into;
    // Filling an existing object advances the same reader as the returning form, so this call gets
    // 11 and not -7 again.
    message.ReadMessage(into);
    EXPECT_EQ(into.value, 11);
    EXPECT_EQ(reader.Remaining(), 0u);

    // With no reader attached the read raises instead of returning a default message.
    NetworkMessage empty;
    EXPECT_THROW(empty.ReadMessage<NetworkSystem::IntegerMessage>(), System::NullReferenceException);
}
} // namespace
} // namespace MessageVocabularyTests
