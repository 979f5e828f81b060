#pragma once
// Dispatch tables of engine messages: one forwarder per class (its own callbacks by message
// ID, a catch-all callback and its will-handle query) and the class x message bit matrix
// that decides with one bit test whether a component receives a message.
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include <map>
#include <string>
#include <vector>

// In the engine's namespace: the game has a message handler of its own (its event bus's listener),
// and units that hold both compile together.
namespace Orvane
{
using MessageCallback = void (*)(void* receiver, int messageID, MessageData& data);
using CanHandleMessageCallback = bool (*)(void* receiver, int messageID, MessageData& data);

class MessageForwarder
{
public:
    void HandleMessage(void* receiver, int messageID, MessageData& data) const;
    bool HasMessageCallback(const MessageIdentifier& message) const;
    bool WillHandleMessage(void* receiver, const MessageIdentifier& message) const;
    void RegisterMessageCallback(int messageID, MessageCallback callback, int parameterType);
    void RegisterAllMessagesCallback(MessageCallback callback, CanHandleMessageCallback canHandle);
    // Messages without a callback of this class's own take the base's; a class without a
    // catch-all takes the base's catch-all and query.
    void AddBaseMessages(const MessageForwarder& base);

    MessageCallback GetMessageCallback(int messageID) const;
    int GetRegisteredParameterType(int messageID) const;

private:
    std::vector<MessageCallback> m_SupportedMessages;
    std::vector<int> m_SupportedMessagesParameter;
    MessageCallback m_GeneralMessage = nullptr;
    CanHandleMessageCallback m_CanHandleGeneralMessage = nullptr;
};

using MessageForwarders = std::vector<MessageForwarder>;

class MessageHandler
{
public:
    void InitializeMessageIdentifiers();
    void Initialize(const MessageForwarders& forwarders);

    bool HasMessageCallback(int classID, int messageID) const
    {
        const size_t bit = static_cast<size_t>(classID) + static_cast<size_t>(messageID) * m_ClassCount;
        return classID >= 0 && classID < m_ClassCount && messageID >= 0 && messageID < m_MessageCount &&
               ((m_SupportedMessages[bit / 32] >> (bit % 32)) & 1u) != 0;
    }
    // Turns one class's receipt of one message off and on again, without touching its callback
    // (the physics step silences transform changes of colliders and bodies while it moves them).
    void SetMessageEnabled(int classID, int messageID, bool enabled)
    {
        if (classID < 0 || classID >= m_ClassCount || messageID < 0 || messageID >= m_MessageCount)
            return;
        const size_t bit = static_cast<size_t>(classID) + static_cast<size_t>(messageID) * m_ClassCount;
        if (enabled)
            m_SupportedMessages[bit / 32] |= 1u << (bit % 32);
        else
            m_SupportedMessages[bit / 32] &= ~(1u << (bit % 32));
    }
    bool WillHandleMessage(void* receiver, int classID, int messageID) const;
    void HandleMessage(void* receiver, int classID, int messageID, MessageData& data) const
    {
        m_Forwarder[static_cast<size_t>(classID)].HandleMessage(receiver, messageID, data);
    }

    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }
    const char* MessageIDToName(int messageID) const { return m_MessageIDToIdentifier[messageID].messageName; }
    int MessageIDToParameter(int messageID) const { return m_MessageIDToIdentifier[messageID].parameterClassId; }
    MessageIdentifier MessageIDToMessageIdentifier(int messageID) const { return m_MessageIDToIdentifier[messageID]; }
    int MessageNameToID(const std::string& name) const;

private:
    std::vector<uint32_t> m_SupportedMessages;
    int m_ClassCount = 0;
    int m_MessageCount = 0;
    MessageForwarders m_Forwarder;
    std::vector<MessageIdentifier> m_MessageIDToIdentifier;
    std::map<std::string, int> m_MessageNameToIndex;
};
} // namespace Orvane
