#pragma once
// NetworkViewID and NetworkMessageInfo: the legacy network layer's value types as scripts hold
// them. A view ID is three ints (level prefix, ID, type), the native record field for field.
// Ownership questions go to the network manager.
#include "scripting-api/NetworkPlayer.h"

#include <cstdint>
#include <string>

struct MonoObject;
class NetworkViewID;

namespace OrvaneEngine
{
struct NetworkViewID
{
    int32_t levelPrefix = 0;
    int32_t id = 0;
    int32_t type = 0;

    static NetworkViewID get_unassigned() { return NetworkViewID(); }
    // Whether this peer allocated the ID; false without a network manager.
    bool get_isMine() const;
    // The player that owns the ID (-1 for a batch nobody was given).
    NetworkPlayer get_owner() const;
    std::string ToString() const;
    int GetHashCode() const { return levelPrefix ^ id ^ type; }
    // False for anything but a boxed view ID.
    bool Equals(MonoObject* other) const;
    friend bool operator==(const NetworkViewID& a, const NetworkViewID& b)
    {
        return a.levelPrefix == b.levelPrefix && a.id == b.id && a.type == b.type;
    }
    friend bool operator!=(const NetworkViewID& a, const NetworkViewID& b) { return !(a == b); }

    ::NetworkViewID ToNative() const;
    static NetworkViewID FromNative(const ::NetworkViewID& native);
};

// What a script's remote-call method or serialiser learns of the message.
struct NetworkMessageInfo
{
    double timestamp = 0;
    NetworkPlayer sender;
    NetworkViewID networkView;
};
} // namespace OrvaneEngine
