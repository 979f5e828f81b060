/*
 * Resolves which callback a class runs for a message ID and precomputes the answers into a class
 * by message bit matrix. IDs must be assigned first, because forwarders index their callbacks by
 * ID. Forwarders are then filled, base messages merged in, and the finished set passed to
 * MessageHandler::Initialize, which keeps its own copy. After that a query tests the matrix bit
 * before it asks the forwarder.
 */
#include "Runtime/BaseClasses/MessageHandler.h"

#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Orvane
{
void MessageForwarder::HandleMessage(void* receiver, int messageID, MessageData& data) const
{
    MessageCallback callback = GetMessageCallback(messageID);
    // An ID outside the table, -1 included, also ends up at the catch-all, which receives the ID
    // unchanged.
    if (callback == nullptr)
        callback = m_GeneralMessage;
    if (callback != nullptr)
        callback(receiver, messageID, data);
}

MessageCallback MessageForwarder::GetMessageCallback(int messageID) const
{
    if (messageID < 0 || static_cast<size_t>(messageID) >= m_SupportedMessages.size())
        return nullptr;
    return m_SupportedMessages[static_cast<size_t>(messageID)];
}

int MessageForwarder::GetRegisteredParameterType(int messageID) const
{
    if (messageID < 0 || static_cast<size_t>(messageID) >= m_SupportedMessagesParameter.size())
        return 0;
    return m_SupportedMessagesParameter[static_cast<size_t>(messageID)];
}

bool MessageForwarder::HasMessageCallback(const MessageIdentifier& message) const
{
    if (GetMessageCallback(message.messageID) != nullptr)
        return true;
    // Only script messages count for the catch-all: options 5 (1 + 4) pass the test, options 4 or
    // 0 do not.
    return m_GeneralMessage != nullptr && (message.options & MessageIdentifier::kSendToScripts) != 0;
}

bool MessageForwarder::WillHandleMessage(void* receiver, const MessageIdentifier& message) const
{
    if (GetMessageCallback(message.messageID) != nullptr)
        return true;
    if (m_GeneralMessage == nullptr || (message.options & MessageIdentifier::kSendToScripts) == 0 ||
        m_CanHandleGeneralMessage == nullptr)
        return false;
    // The query sees a default payload (type 0, data 0), so it can judge only by receiver and
    // message ID.
    MessageData empty;
    return m_CanHandleGeneralMessage(receiver, message.messageID, empty);
}

void MessageForwarder::RegisterMessageCallback(int messageID, MessageCallback callback, int parameterType)
{
    if (messageID < 0)
        return;
    // Both tables grow together, since AddBaseMessages reads them with one index. ID 12 on an
    // empty forwarder gives 13 entries, the first 12 null with type 0.
    if (m_SupportedMessages.size() <= static_cast<size_t>(messageID))
    {
        m_SupportedMessages.resize(static_cast<size_t>(messageID) + 1, nullptr);
        m_SupportedMessagesParameter.resize(static_cast<size_t>(messageID) + 1, 0);
    }
    m_SupportedMessages[static_cast<size_t>(messageID)] = callback;
    m_SupportedMessagesParameter[static_cast<size_t>(messageID)] = parameterType;
}

void MessageForwarder::RegisterAllMessagesCallback(MessageCallback callback, CanHandleMessageCallback canHandle)
{
    m_GeneralMessage = callback;
    m_CanHandleGeneralMessage = canHandle;
}

// Only what the base holds at this moment is copied, so a base must have merged its own base first
// for grandparent callbacks to arrive.
void MessageForwarder::AddBaseMessages(const MessageForwarder& base)
{
    const size_t count = std::max(m_SupportedMessages.size(), base.m_SupportedMessages.size());
    m_SupportedMessages.resize(count, nullptr);
    m_SupportedMessagesParameter.resize(count, 0);
    for (size_t i = 0; i < base.m_SupportedMessages.size(); ++i)
    {
        if (m_SupportedMessages[i] == nullptr)
        {
            m_SupportedMessages[i] = base.m_SupportedMessages[i];
            m_SupportedMessagesParameter[i] = base.m_SupportedMessagesParameter[i];
        }
    }
    // The catch-all and its query move as a pair, so a class with its own catch-all never gets the
    // base's query.
    if (m_GeneralMessage == nullptr)
    {
        m_GeneralMessage = base.m_GeneralMessage;
        m_CanHandleGeneralMessage = base.m_CanHandleGeneralMessage;
    }
}

void MessageHandler::InitializeMessageIdentifiers()
{
    MessageIdentifier::SortedMessages sorted = MessageIdentifier::GetSortedMessages(false);
    m_MessageIDToIdentifier.clear();
    m_MessageNameToIndex.clear();
    int id = 0;
    for (auto& entry : sorted)
    {
        // The ID is set before the copy is stored, so each stored identifier's messageID equals
        // its index.
        entry.second.messageID = id;
        m_MessageIDToIdentifier.push_back(entry.second);
        m_MessageNameToIndex[entry.first] = id;
        ++id;
    }
    m_MessageCount = id;
    // Writes the IDs back into the registered identifiers. Several identifiers with one name share
    // one ID; a notification gets -1 even if an ordinary message has its name.
    for (MessageIdentifier* identifier : MessageIdentifier::GetRegisteredMessages())
    {
        auto found = m_MessageNameToIndex.find(identifier->messageName);
        if (found != m_MessageNameToIndex.end() &&
            (identifier->options & MessageIdentifier::kUseNotificationManager) == 0)
            identifier->messageID = found->second;
        else
            identifier->messageID = -1;
    }
}

void MessageHandler::Initialize(const MessageForwarders& forwarders)
{
    m_Forwarder = forwarders;
    m_ClassCount = static_cast<int>(m_Forwarder.size());
    m_MessageCount = static_cast<int>(m_MessageIDToIdentifier.size());
    const size_t bits = static_cast<size_t>(m_ClassCount) * static_cast<size_t>(m_MessageCount);
    // Rounds up to whole words: 33 bits take 2 words. All bits start clear, so a rebuild drops
    // earlier SetMessageEnabled changes.
    m_SupportedMessages.assign((bits + 31) / 32, 0u);
    for (int classID = 0; classID < m_ClassCount; ++classID)
    {
        const MessageForwarder& forwarder = m_Forwarder[static_cast<size_t>(classID)];
        for (int messageID = 0; messageID < m_MessageCount; ++messageID)
        {
            const MessageIdentifier& message = m_MessageIDToIdentifier[static_cast<size_t>(messageID)];
            if (!forwarder.HasMessageCallback(message))
                continue;
            const int declared = forwarder.GetRegisteredParameterType(messageID);
            // Declared type 0 means unchecked, which is also what a class served only by its
            // catch-all reports. A mismatch is logged and leaves the bit clear.
            if (declared != 0 && declared != message.parameterClassId)
            {
                ErrorString(Format("The message: %s in the class with classID: %d uses a parameter type that is "
                                   "different from the message's parameter type: %d != %d.",
                                   message.messageName, classID, declared, message.parameterClassId)
                                .c_str());
                continue;
            }
            // Must match the formula in HasMessageCallback and SetMessageEnabled. With 300
            // classes, class 5 and message 2 give bit 605: word 18, bit 29.
            const size_t bit = static_cast<size_t>(classID) + static_cast<size_t>(messageID) * m_ClassCount;
            m_SupportedMessages[bit / 32] |= 1u << (bit % 32);
        }
    }
}

bool MessageHandler::WillHandleMessage(void* receiver, int classID, int messageID) const
{
    // This test also proves both IDs in range for the indexing below.
    if (!HasMessageCallback(classID, messageID))
        return false;
    return m_Forwarder[static_cast<size_t>(classID)].WillHandleMessage(
        receiver, m_MessageIDToIdentifier[static_cast<size_t>(messageID)]);
}

int MessageHandler::MessageNameToID(const std::string& name) const
{
    auto found = m_MessageNameToIndex.find(name);
    // Notifications are not in the map, so their names give -1 too.
    return found == m_MessageNameToIndex.end() ? -1 : found->second;
}
} // namespace Orvane
