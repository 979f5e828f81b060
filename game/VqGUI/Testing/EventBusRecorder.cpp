/*
 * Subscribes to one event id for the recorder's lifetime and appends each int heard to its calls;
 * the free functions broadcast on and clear the same global bus.
 */
#include "game/VqGUI/Testing/EventBusRecorder.h"

#include "game/Global/MessageHelper.h"

namespace GameWindowTesting
{
struct EventBusRecorder::Listener
{
    using Handler = MessageHandler<int>;
    Listener(MessageName id_, std::vector<int>& calls_) : id(id_), calls(calls_)
    {
        MessageHelper::AddListener(id, Handler::Bind<&Listener::Heard>(this));
    }
    ~Listener() { MessageHelper::RemoveListener(id, Handler::Bind<&Listener::Heard>(this)); }
    void Heard(int value) { calls.push_back(value); }
    MessageName id;
    std::vector<int>& calls;
};

// The listener keeps a reference to calls, which is declared before m_Listener and so is built
// before it and destroyed after it.
EventBusRecorder::EventBusRecorder(MessageName id) : m_Listener(std::make_unique<Listener>(id, calls)) {}

EventBusRecorder::~EventBusRecorder() = default;

void BroadcastIntEvent(MessageName id, int value)
{
    MessageHelper::Broadcast<int>(id, value);
}

void ResetEventBusForTests()
{
    MessageHelper::ResetForTests();
}
} // namespace GameWindowTesting
