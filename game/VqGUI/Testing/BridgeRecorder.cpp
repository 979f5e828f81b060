#include "game/VqGUI/Testing/BridgeRecorder.h"

#include "game/CppInterface/CppMsgSender.h"
#include "game/Messages/AOTDataConfig.h"

namespace GameWindowTesting
{
namespace
{
// The messages are not copyable: a copy is the message written and read back by the codec.
template<class T>
bool Keep(const IExtensible* message, std::vector<std::shared_ptr<IExtensible>>& kept)
{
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
            Keep<CppMsg::CppMsgItem>(message, m_Messages) || Keep<CppMsg::CppMsgMsgAction>(message, m_Messages) ||
                Keep<CppMsg::CppMsgName>(message, m_Messages) || Keep<CppMsg::CppMsgAction2>(message, m_Messages) ||
                Keep<CppMsg::CppMsgPackage>(message, m_Messages) || Keep<CppMsg::CppMsgTvrPackage>(message, m_Messages);
        });
}

BridgeRecorder::~BridgeRecorder()
{
    CppInterface::CppMsgSender::SetObserverForTests(nullptr);
}
} // namespace GameWindowTesting
