// The game's in-process event bus: for each event id the combined listeners of that id, all of
// one argument signature. Senders broadcast without knowing the views that listen.
#pragma once

#include "game/Global/MessageHandler.h"
#include "game/Global/MessageName.h"

#include <map>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

class MessageHelper
{
public:
    template<class... Args>
    static void AddListener(MessageName id, const MessageHandler<Args...>& listener)
    {
        if (!PreListenerAdding(id, listener))
            return;
        if (listener.IsEmpty())
            return;
        auto& slot = Table()[id];
        if (!slot)
            slot = std::make_unique<Entry<Args...>>();
        BeforeChange(id);
        static_cast<Entry<Args...>&>(*slot).handler.Combine(listener);
    }

    template<class... Args>
    static void RemoveListener(MessageName id, const MessageHandler<Args...>& listener)
    {
        if (PreListenerRemoving(id, listener))
        {
            auto& slot = Table()[id];
            auto& handler = static_cast<Entry<Args...>&>(*slot).handler;
            BeforeChange(id);
            handler.RemoveLast(listener);
            if (handler.IsEmpty())
                slot.reset();
        }
        PostListenerRemoving(id);
    }

    // Calls every live listener of the id with the arguments; the argument types are given
    // explicitly and must be exactly those of the listeners: Broadcast<int>(id, 3).
    template<class... Args>
    static void Broadcast(MessageName id, std::type_identity_t<Args>... args)
    {
        using Handler = MessageHandler<Args...>;
        // One lookup a broadcast: the bus is on the path of every chat line and list change.
        std::unique_ptr<EntryBase>* found = BroadcastSlot(id);
        if (found == nullptr || !*found)
            return;
        auto& slot = *found;
        if (slot->Type() != typeid(Handler))
        {
            WarnBroadcastMismatch(id, *slot, typeid(Handler));
            return;
        }
        // Listeners of destroyed objects leave before anyone is called.
        auto* entry = static_cast<Entry<Args...>*>(slot.get());
        BeforeChange(id);
        entry->handler.RemoveDestroyedTargets();
        if (entry->handler.IsEmpty())
        {
            slot.reset();
            return;
        }
        // Listeners may add and remove listeners of this id while they are called: those added
        // wait for the next broadcast, those removed (or destroyed) before their turn are
        // skipped, and every change made during the call is kept. The list is walked in place;
        // the first change to it during the walk copies it first (BeforeChange), and the walk
        // goes on over that copy, asking the live list whether each delegate is still in it.
        Frame<Args...> frame(id, &entry->handler.InvocationList());
        for (size_t i = 0;; ++i)
        {
            if (!frame.copied)
            {
                if (i >= frame.live->size())
                    break;
                const typename Handler::Single& d = (*frame.live)[i];
                if (!d.IsTargetDestroyed())
                    d(args...);
                continue;
            }
            if (i >= frame.copy.size())
                break;
            const typename Handler::Single& d = frame.copy[i];
            const Handler* live = Current<Args...>(id);
            if (live == nullptr || !live->Contains(d) || d.IsTargetDestroyed())
                continue;
            d(args...);
        }
    }

    template<class... Args>
    static bool PreListenerAdding(MessageName id, const MessageHandler<Args...>&)
    {
        return PreListenerAdding(id, typeid(MessageHandler<Args...>));
    }
    template<class... Args>
    static bool PreListenerRemoving(MessageName id, const MessageHandler<Args...>&)
    {
        return PreListenerRemoving(id, typeid(MessageHandler<Args...>));
    }
    static void PostListenerRemoving(MessageName id);
    static bool PreBroadcasting(MessageName id) { return BroadcastSlot(id) != nullptr; }

    // Whether the id is in the table, and whether its entry holds listeners.
    static bool HasEntry(MessageName id);
    static bool HasListeners(MessageName id);
    // Tests start from an empty table.
    static void ResetForTests();

private:
    struct EntryBase
    {
        explicit EntryBase(const std::type_info& handlerType) : type(&handlerType) {}
        virtual ~EntryBase() = default;
        const std::type_info& Type() const { return *type; }
        const std::type_info* type;
    };
    template<class... Args>
    struct Entry final : EntryBase
    {
        Entry() : EntryBase(typeid(MessageHandler<Args...>)) {}
        MessageHandler<Args...> handler;
    };
    using TableType = std::map<MessageName, std::unique_ptr<EntryBase>>;

    // A broadcast under way, innermost first: what BeforeChange copies.
    struct FrameBase
    {
        explicit FrameBase(MessageName frameId) : id(frameId), outer(s_Frames) { s_Frames = this; }
        FrameBase(const FrameBase&) = delete;
        FrameBase& operator=(const FrameBase&) = delete;
        virtual ~FrameBase() { s_Frames = outer; }
        virtual void Copy() = 0;
        MessageName id;
        FrameBase* outer;
        bool copied = false;
    };
    template<class... Args>
    struct Frame final : FrameBase
    {
        using List = std::vector<typename MessageHandler<Args...>::Single>;
        Frame(MessageName frameId, const List* list) : FrameBase(frameId), live(list) {}
        // The copy also keeps every delegate's target alive while the walk may still call it.
        void Copy() override
        {
            copy = *live;
            copied = true;
            live = nullptr;
        }
        const List* live;
        List copy;
    };
    static inline FrameBase* s_Frames = nullptr;
    // Before the listeners of id change: every broadcast of id under way copies the list it
    // walks, once. Also before a whole entry goes.
    static void BeforeChange(MessageName id)
    {
        for (FrameBase* frame = s_Frames; frame != nullptr; frame = frame->outer)
            if (!frame->copied && (frame->id == id))
                frame->Copy();
    }
    static void BeforeAnyChange()
    {
        for (FrameBase* frame = s_Frames; frame != nullptr; frame = frame->outer)
            if (!frame->copied)
                frame->Copy();
    }

    static TableType& Table()
    {
        static TableType table;
        return table;
    }
    // The id's slot when the id is in the table; otherwise logs that it has no listeners.
    static std::unique_ptr<EntryBase>* BroadcastSlot(MessageName id)
    {
        TableType& table = Table();
        const auto found = table.find(id);
        if (found != table.end())
            return &found->second;
        LogNoListeners(id);
        return nullptr;
    }
    static void LogNoListeners(MessageName id);
    static bool PreListenerAdding(MessageName id, const std::type_info& type);
    static bool PreListenerRemoving(MessageName id, const std::type_info& type);
    static void WarnBroadcastMismatch(MessageName id, const EntryBase& entry, const std::type_info& type);

    template<class... Args>
    static const MessageHandler<Args...>* Current(MessageName id)
    {
        const auto found = Table().find(id);
        if (found == Table().end() || !found->second || found->second->Type() != typeid(MessageHandler<Args...>))
            return nullptr;
        return &static_cast<const Entry<Args...>&>(*found->second).handler;
    }
};
