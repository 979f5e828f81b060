#pragma once
// Messages from native code on any thread to script methods of scene objects, by object path
// and method name; the main thread delivers them once per frame.
#include "Runtime/Threads/Mutex.h"

#include <string>
#include <vector>

// An owned copy of a text; a missing text is empty.
class SimpleString
{
public:
    SimpleString() = default;
    SimpleString(const char* text, size_t length) : m_Text(text != nullptr ? std::string(text, length) : std::string())
    {
    }
    int GetLength() const { return static_cast<int>(m_Text.size()); }
    const char* GetChars() const { return m_Text.c_str(); }

private:
    std::string m_Text;
};

struct VariantValue
{
    enum Type
    {
        kNone = 0,
        kInt = 2,
        kFloat = 3,
        kString = 4,
        kArray = 5
    };
    int type = kNone;
    int intValue = 0;
    float floatValue = 0.0f;
    SimpleString stringValue;
    std::vector<VariantValue> arrayValue;
};

struct WebMessage
{
    SimpleString objectPath;
    SimpleString methodName;
    VariantValue argument;
};

class WebScripting
{
public:
    static WebScripting& Get();
    // Appends copies, in order; callable from any thread.
    void AddSendMessages(int count, const WebMessage* messages);
    // Delivers the queue in order and empties it; main thread. A message that a receiver adds
    // meanwhile on this thread is delivered in the same pass.
    void ProcessSendMessages();
    size_t GetQueuedCountForTests();
    // Tests: the queued messages, in order, taken out undelivered.
    std::vector<WebMessage> TakeQueuedMessagesForTests();

private:
    Mutex m_Mutex;
    std::vector<WebMessage> m_Messages;
};

// Longest texts a message may carry; longer ones are refused with a log line.
constexpr size_t kMaxSendMessageNameBytes = 4096;
constexpr size_t kMaxSendMessageBytes = 16 * 1024 * 1024;
// Deeper arrays than this convert to none.
constexpr int kMaxVariantDepth = 10;

// C entry for native code on any thread; the texts are copied at the call.
extern "C" void OrvaneSendMessage(const char* objectPath, const char* methodName, const char* message);
