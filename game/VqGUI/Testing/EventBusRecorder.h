#pragma once
// Records every broadcast of one event-bus id with one int argument (92 a container changed,
// ...) while alive; and the broadcasts a test makes itself.
#include "game/Global/MessageName.h"

#include <memory>
#include <vector>

namespace GameWindowTesting
{
class EventBusRecorder
{
public:
    explicit EventBusRecorder(MessageName id);
    ~EventBusRecorder();
    EventBusRecorder(const EventBusRecorder&) = delete;
    EventBusRecorder& operator=(const EventBusRecorder&) = delete;

    std::vector<int> calls;

private:
    struct Listener;
    std::unique_ptr<Listener> m_Listener;
};

void BroadcastIntEvent(MessageName id, int value);
// Forgets every listener.
void ResetEventBusForTests();
} // namespace GameWindowTesting
