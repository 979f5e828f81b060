#pragma once
// Named notifications posted synchronously: every observer of the name (and of the sender,
// when it named one) runs inside Post, in registration order, before Post returns. Main
// thread only, like the application events that post most of them.
#include "Platform/Application/PlatformValue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Notification
{
    std::string name;
    const void* object = nullptr; // the sender
    PlatformValue userInfo;
};

class NotificationCenter
{
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& Default();

    // `observer` identifies the registration for removal; a null `sender` observes every
    // sender. The same observer may observe a name several times.
    void AddObserver(const void* observer, const std::string& name, const void* sender, Handler handler);
    // Removes the observer's registrations for the name (every name when empty) and the
    // sender (every sender when null).
    void RemoveObserver(const void* observer, const std::string& name = std::string(), const void* sender = nullptr);
    void Post(const std::string& name, const void* object, const PlatformValue& userInfo = PlatformValue());

    size_t ObserverCount() const { return m_Observers.size(); }
    // Tests only: forgets every observer.
    void ResetForTests() { m_Observers.clear(); }

private:
    struct Observer
    {
        uint64_t id;
        const void* observer;
        std::string name;
        const void* sender;
        Handler handler;
    };
    std::vector<Observer> m_Observers;
    uint64_t m_NextId = 1;
};
