#include "Platform/Application/NotificationCenter.h"

#include <algorithm>

NotificationCenter& NotificationCenter::Default()
{
    // Never destroyed: objects that live until the process ends (the display manager, the
    // keyboard, the plug-in handlers) take their observers off it from their own destructors,
    // and one made before the center was first used is destroyed after a center destroyed at
    // exit would be gone.
    static NotificationCenter& center = *new NotificationCenter;
    return center;
}

void NotificationCenter::AddObserver(const void* observer, const std::string& name, const void* sender, Handler handler)
{
    m_Observers.push_back(Observer{m_NextId++, observer, name, sender, std::move(handler)});
}

void NotificationCenter::RemoveObserver(const void* observer, const std::string& name, const void* sender)
{
    m_Observers.erase(std::remove_if(m_Observers.begin(), m_Observers.end(),
                                     [&](const Observer& o) {
                                         return o.observer == observer && (name.empty() || o.name == name) &&
                                                (sender == nullptr || o.sender == sender);
                                     }),
                      m_Observers.end());
}

void NotificationCenter::Post(const std::string& name, const void* object, const PlatformValue& userInfo)
{
    const Notification notification{name, object, userInfo};
    // Handlers may add or remove observers while the post runs: walk a snapshot of the ids
    // and skip those removed in the meantime; observers added now see the next post.
    std::vector<uint64_t> ids;
    for (const Observer& o : m_Observers)
    {
        if (o.name == name && (o.sender == nullptr || o.sender == object))
            ids.push_back(o.id);
    }
    for (uint64_t id : ids)
    {
        auto it = std::find_if(m_Observers.begin(), m_Observers.end(), [id](const Observer& o) { return o.id == id; });
        if (it == m_Observers.end())
            continue;
        Handler handler = it->handler; // the vector may change under the call
        handler(notification);
    }
}
