// A message handler table: for each 16-bit message id the message class its payload reads as,
// at most one handler object and any number of typed delegates. Owners (the bridge receiver,
// each connection) read the payload as GetMessageType(id) and hand the object to HandleMsg.
#pragma once

#include "scripting-api/Delegate.h"
#include "game/Messages/IExtensible.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace Network
{
// The message objects the table dispatches: what the codec reads.
using MessageObject = std::shared_ptr<IExtensible>;

template<class T>
using HandleMsgDelegate = Delegate<void(std::shared_ptr<T>)>;

// Logs a message that is not of the class a handler expects; the message is dropped.
void LogMessageTypeMismatch(const std::type_info& expected);

class IMsgHandler
{
public:
    virtual ~IMsgHandler() = default;
    virtual void Execute(const MessageObject& msg) = 0;
};

template<class T>
class MsgHanderTemplate : public IMsgHandler
{
public:
    void Execute(const MessageObject& msg) final
    {
        if (auto typed = std::dynamic_pointer_cast<T>(msg))
            Process(std::move(typed));
        else
            LogMessageTypeMismatch(typeid(T));
    }

protected:
    virtual void Process(std::shared_ptr<T> msg) = 0;
};

class DelegateOwner
{
public:
    virtual ~DelegateOwner() = default;
    virtual void Execute(const MessageObject& msg) = 0;
};

template<class T>
class DelegateOwnerTemplate final : public DelegateOwner
{
public:
    explicit DelegateOwnerTemplate(HandleMsgDelegate<T> d) : m_Delegate(d) {}
    void Execute(const MessageObject& msg) override
    {
        auto typed = std::dynamic_pointer_cast<T>(msg);
        if (!typed)
        {
            LogMessageTypeMismatch(typeid(T));
            return;
        }
        if (m_Delegate)
            m_Delegate(std::move(typed));
    }
    const HandleMsgDelegate<T>& Get() const { return m_Delegate; }

private:
    HandleMsgDelegate<T> m_Delegate;
};

class MessageHandlerMgr
{
public:
    void Init() {}

    // The table keeps the handler (the first registration of an id wins); null is ignored.
    template<class T>
    void RegisterMsgHandler(int16_t id, std::shared_ptr<IMsgHandler> handler)
    {
        if (!handler)
            return;
        RecordType(id, typeid(T));
        AddHandler(id, std::move(handler));
    }

    template<class T>
    void RegisterDelegate(int16_t id, HandleMsgDelegate<T> d)
    {
        if (!d)
            return;
        bool created = RecordType(id, typeid(T));
        auto found = m_Delegates.find(id);
        if (found == m_Delegates.end())
        {
            found = m_Delegates.emplace(id, std::vector<std::shared_ptr<DelegateOwner>>()).first;
            created = true;
        }
        if (!created)
        {
            for (const auto& owner : found->second)
            {
                auto* same = dynamic_cast<DelegateOwnerTemplate<T>*>(owner.get());
                if (same != nullptr && same->Get() == d)
                    return;
            }
        }
        found->second.push_back(std::make_shared<DelegateOwnerTemplate<T>>(d));
    }

    void RemoveMsgHandler(int16_t id) { m_Handlers.erase(id); }

    // Removes every delegate of class T bound to the same target as d, whatever its method.
    template<class T>
    void RemoveDelegate(int16_t id, HandleMsgDelegate<T> d)
    {
        auto found = m_Delegates.find(id);
        if (found == m_Delegates.end() || !d)
            return;
        auto& list = found->second;
        for (size_t i = 0; i < list.size();)
        {
            auto* owner = dynamic_cast<DelegateOwnerTemplate<T>*>(list[i].get());
            if (owner != nullptr && owner->Get() && owner->Get().Target() == d.Target())
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
        if (list.empty())
            m_Delegates.erase(found);
    }

    // The message class of the id, or null when the id was never registered.
    const std::type_info* GetMessageType(int16_t id) const;

    // The handler first, then the delegates in registration order. A delegate added during the
    // dispatch is called in it too; one removed before its turn is not called; none is called
    // twice. Exceptions of handlers and delegates end the dispatch.
    void HandleMsg(int16_t id, const MessageObject& msg);

    size_t DelegateCount(int16_t id) const;
    bool HasMsgHandler(int16_t id) const { return m_Handlers.count(id) != 0; }
    // The ids that have a handler or a delegate now, in order.
    std::vector<int16_t> IdsListenedTo() const;

private:
    // Returns whether the id got its type now.
    bool RecordType(int16_t id, const std::type_info& type);
    void AddHandler(int16_t id, std::shared_ptr<IMsgHandler> handler);

    std::map<int16_t, std::shared_ptr<IMsgHandler>> m_Handlers;
    std::map<int16_t, std::vector<std::shared_ptr<DelegateOwner>>> m_Delegates;
    std::map<int16_t, const std::type_info*> m_Types;
    // The owners called so far, per nested dispatch (a deque, so that deeper dispatches never
    // move the lists of the outer ones).
    std::deque<std::vector<std::shared_ptr<DelegateOwner>>> m_Called;
    size_t m_Depth = 0;
};
} // namespace Network
