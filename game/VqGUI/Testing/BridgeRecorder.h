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
class BridgeRecorder
{
public:
    BridgeRecorder();
    ~BridgeRecorder();
    BridgeRecorder(const BridgeRecorder&) = delete;
    BridgeRecorder& operator=(const BridgeRecorder&) = delete;

    // The copies of the recorded requests of type T, in order.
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

private:
    std::vector<std::shared_ptr<IExtensible>> m_Messages;
};
} // namespace GameWindowTesting
