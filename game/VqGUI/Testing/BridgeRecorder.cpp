/*
 * Installs an observer in the constructor and removes it in the destructor, so recording lasts
 * exactly as long as the recorder object. Each observed message adds its id, and a codec round
 * trip supplies a copy that outlives the original.
 */
#include "game/VqGUI/Testing/BridgeRecorder.h"

#include "game/CppInterface/CppMsgSender.h"
#include "game/Messages/AOTDataConfig.h"
#include "game/Network/NetWorkLogic.h"

#include <typeindex>

namespace GameWindowTesting
{
namespace
{
// The messages are not copyable: a copy is the message written and read back by the codec.
template<class T>
bool Keep(const IExtensible* message, std::vector<std::shared_ptr<IExtensible>>& kept)
{
    // A null message or another type gives null here, so the caller can try the next type.
    const auto* typed = dynamic_cast<const T*>(message);
    if (typed == nullptr)
        return false;
    static const AOTDataConfig codec;
    kept.push_back(codec.Deserialize<T>(codec.SerializeMessage(*typed)));
    return true;
}
} // namespace

BridgeRecorder::BridgeRecorder()
{
    CppInterface::CppMsgSender::SetObserverForTests(
        [this](const IExtensible* message, CppInterface::CppMsgId id)
        {
            ids.push_back(static_cast<int>(id));
            // The chain stops at the first matching type. A message matching none leaves only its
            // id, so ids can outnumber the copies.
            Keep<CppMsg::CppMsgItem>(message, m_Messages) || Keep<CppMsg::CppMsgMsgAction>(message, m_Messages) ||
                Keep<CppMsg::CppMsgName>(message, m_Messages) || Keep<CppMsg::CppMsgAction2>(message, m_Messages) ||
                Keep<CppMsg::CppMsgPackage>(message, m_Messages) || Keep<CppMsg::CppMsgTvrPackage>(message, m_Messages);
        });
}

BridgeRecorder::~BridgeRecorder()
{
    // The observer captured this, so it must go before the object does.
    CppInterface::CppMsgSender::SetObserverForTests(nullptr);
}

SendPacketRecorder::SendPacketRecorder()
{
    Network::NetWorkLogic::SetSendPacketObserverForTests(
        [this](const IExtensible* message, int16_t id)
        {
            ids.push_back(id);
            if (message == nullptr)
                return;
            static const AOTDataConfig codec;
            // Uses the message's runtime type, so no list of types is needed; an empty result is
            // not stored.
            if (auto copy =
                    codec.DeserializeMessage(std::type_index(typeid(*message)), codec.SerializeMessage(*message)))
                m_Messages.push_back(std::move(copy));
        });
}

SendPacketRecorder::~SendPacketRecorder()
{
    Network::NetWorkLogic::SetSendPacketObserverForTests(nullptr);
}
} // namespace GameWindowTesting
