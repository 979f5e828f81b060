#pragma once
// Records every request the game windows hand to the native bridge while alive, in order: its
// id, and for the requests of the game windows (1009 item, 1010 action, 1015 name, 1032 second
// action, 1102 package, 1117 creature package) a copy of the message with its fields. The
// requests still go on to the native library.
//
//   BridgeRecorder bridge;
//   ... ; ASSERT_EQ(bridge.ids, (std::vector<int>{1010}));
//   EXPECT_EQ(bridge.Sent<CppMsg::CppMsgMsgAction>().at(0)->usAction, 9756);
#include "GameMessages.h"

#include <memory>
#include <typeinfo>
#include <vector>

namespace GameWindowTesting
{
// The ids sent, in order, and the copies of the messages.
class SentMessages
{
public:
    // The copies of the recorded messages of type T, in order.
    template<class T>
    std::vector<std::shared_ptr<T>> Sent() const
    {
        std::vector<std::shared_ptr<T>> sent;
        for (const auto& message : m_Messages)
            if (auto typed = std::dynamic_pointer_cast<T>(message))
                sent.push_back(typed);
        return sent;
    }

    std::vector<int> ids;

protected:
    std::vector<std::shared_ptr<IExtensible>> m_Messages;
};

class BridgeRecorder : public SentMessages
{
public:
    BridgeRecorder();
    ~BridgeRecorder();
    BridgeRecorder(const BridgeRecorder&) = delete;
    BridgeRecorder& operator=(const BridgeRecorder&) = delete;
};

// Records every message given to a connection's SendPacket while alive: its id and a copy of
// the message (read back by the codec), still sent on.
class SendPacketRecorder : public SentMessages
{
public:
    SendPacketRecorder();
    ~SendPacketRecorder();
    SendPacketRecorder(const SendPacketRecorder&) = delete;
    SendPacketRecorder& operator=(const SendPacketRecorder&) = delete;
};
} // namespace GameWindowTesting
