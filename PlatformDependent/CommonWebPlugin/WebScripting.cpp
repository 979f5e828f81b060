/*
 * Carries messages from native callers to script methods. OrvaneSendMessage measures and copies
 * the texts, and AddSendMessages appends the entry to the one shared queue under a mutex.
 * ProcessSendMessages later finds each target by path, converts the argument to a managed object
 * and sends it, then empties the queue.
 */
#include "PlatformDependent/CommonWebPlugin/WebScripting.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Graphics/TransformPath.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectServices.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
ScriptingObjectPtr VariantToScriptingObject(const VariantValue& value, int depth)
{
    // The argument itself is depth 0, so values down to depth 10 convert and one at depth 11
    // becomes null. This bounds the recursion.
    if (depth > kMaxVariantDepth)
        return nullptr;
    const CommonScriptingClasses& classes = GetScriptingManager().GetCommonClasses();
    switch (value.type)
    {
    case VariantValue::kInt:
        return scripting_value_box(classes.int32, &value.intValue);
    case VariantValue::kFloat:
        return scripting_value_box(classes.floatSingle, &value.floatValue);
    case VariantValue::kString:
        return reinterpret_cast<ScriptingObjectPtr>(
            scripting_string_new(value.stringValue.GetChars(), static_cast<size_t>(value.stringValue.GetLength())));
    case VariantValue::kArray:
    {
        std::vector<ScriptingObjectPtr> elements;
        elements.reserve(value.arrayValue.size());
        // An element that cannot be converted still takes its slot as null, so the others keep
        // their index.
        for (const VariantValue& element : value.arrayValue)
            elements.push_back(VariantToScriptingObject(element, depth + 1));
        return reinterpret_cast<ScriptingObjectPtr>(Scripting::CreateScriptingArrayFromScriptingObjects(
            elements.data(), static_cast<int>(elements.size()), classes.systemObject));
    }
    // kNone and unknown types reach the receiver as a null argument.
    default:
        return nullptr;
    }
}

// The length of a text of at most limit bytes, or limit + 1 when it is longer.
size_t BoundedLength(const char* text, size_t limit)
{
    // strnlen stops after limit + 1 bytes however long the text is: with a limit of 4096, a text
    // of 5000 bytes gives 4097. A null text counts as 0.
    return text != nullptr ? strnlen(text, limit + 1) : 0;
}
} // namespace

WebScripting& WebScripting::Get()
{
    static WebScripting s_Instance;
    return s_Instance;
}

void WebScripting::AddSendMessages(int count, const WebMessage* messages)
{
    // One lock covers the whole batch, so its messages stay together in the queue while other
    // threads add theirs.
    Mutex::AutoLock lock(m_Mutex);
    for (int i = 0; i < count; ++i)
        m_Messages.push_back(messages[i]);
}

void WebScripting::ProcessSendMessages()
{
    // Held for the whole pass: a sender on another thread waits until it ends, and its message
    // goes into the next one.
    Mutex::AutoLock lock(m_Mutex);
    // The length is read again after each message: a receiver may add one (the mutex is
    // recursive), which may also move the list, so each message is taken by copy.
    for (size_t i = 0; i < m_Messages.size(); ++i)
    {
        WebMessage message = m_Messages[i];
        // Points into the local copy, so it stays valid for the log lines below even if a receiver
        // makes the queue grow.
        const char* path = message.objectPath.GetChars();
        Transform* transform = FindActiveTransformWithPath(path);
        if (transform == nullptr)
        {
            printf_console("SendMessage: object %s not found!\n", path);
            // The message is dropped, not tried again in a later frame.
            continue;
        }
        ScriptingObjectPtr argument = VariantToScriptingObject(message.argument, 0);
        if (!Scripting::SendScriptingMessage(transform->GetGameObject(), message.methodName.GetChars(), argument))
            printf_console("SendMessage: object %s does not have receiver for function %s!\n", path,
                           message.methodName.GetChars());
    }
    // Only emptied after the loop, because the index must stay valid while receivers append.
    m_Messages.clear();
}

size_t WebScripting::GetQueuedCountForTests()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Messages.size();
}

std::vector<WebMessage> WebScripting::TakeQueuedMessagesForTests()
{
    Mutex::AutoLock lock(m_Mutex);
    std::vector<WebMessage> messages;
    // The swap leaves the queue empty and hands the messages over without copying them.
    messages.swap(m_Messages);
    return messages;
}

extern "C" void OrvaneSendMessage(const char* objectPath, const char* methodName, const char* message)
{
    size_t pathLength = BoundedLength(objectPath, kMaxSendMessageNameBytes);
    size_t methodLength = BoundedLength(methodName, kMaxSendMessageNameBytes);
    size_t messageLength = BoundedLength(message, kMaxSendMessageBytes);
    // Checked before any copy is made. A text that is too long refuses the whole message; nothing
    // is cut short.
    if (pathLength > kMaxSendMessageNameBytes || methodLength > kMaxSendMessageNameBytes ||
        messageLength > kMaxSendMessageBytes)
    {
        printf_console("SendMessage: refused a message whose object path, method name or text is too long\n");
        return;
    }
    WebMessage entry;
    entry.objectPath = SimpleString(objectPath, pathLength);
    entry.methodName = SimpleString(methodName, methodLength);
    entry.argument.type = VariantValue::kString;
    // Not read for a text message: the conversion goes by type and uses only stringValue.
    entry.argument.intValue = -1;
    entry.argument.floatValue = -1.0f;
    entry.argument.stringValue = SimpleString(message, messageLength);
    WebScripting::Get().AddSendMessages(1, &entry);
}
