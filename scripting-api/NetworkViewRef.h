#pragma once
// NetworkViewRef: a script's handle of a network view (the script class "NetworkView"): remote
// calls to the players a mode selects or to one player, the observed component, the state
// synchronisation, the view ID, group and scope. A null or destroyed view raises the runtime's
// null-reference exception.
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/NetworkViewID.h"

#include <initializer_list>
#include <string>

class NetworkView;

namespace OrvaneEngine
{
enum class RPCMode : int32_t
{
    Server = 0,
    Others = 1,
    OthersBuffered = 5,
    All = 2,
    AllBuffered = 6,
};

enum class NetworkStateSynchronization : int32_t
{
    Off = 0,
    ReliableDeltaCompressed = 1,
    Unreliable = 2,
};

class NetworkViewRef : public BehaviourRef
{
public:
    using BehaviourRef::BehaviourRef;
    ::NetworkView& Native() const;

    // The arguments are script objects (boxed values, strings, arrays), as a script passes them.
    void RPC(const std::string& name, RPCMode mode, std::initializer_list<MonoObject*> args = {}) const;
    void RPC(const std::string& name, NetworkPlayer target, std::initializer_list<MonoObject*> args = {}) const;

    ObjectRef<> get_observed() const;
    void set_observed(const ComponentRef& value) const;
    NetworkStateSynchronization get_stateSynchronization() const;
    void set_stateSynchronization(NetworkStateSynchronization value) const;
    NetworkViewID get_viewID() const;
    void set_viewID(const NetworkViewID& value) const;
    int get_group() const;
    // Groups are 0 to 31; anything else is refused with an error.
    void set_group(int value) const;
    bool get_isMine() const { return get_viewID().get_isMine(); }
    NetworkPlayer get_owner() const { return get_viewID().get_owner(); }
    bool SetScope(NetworkPlayer player, bool relevancy) const;
    // Null when no view has the ID.
    static NetworkViewRef Find(const NetworkViewID& id);

    static void Register();
};

// The view a message concerns: null, with an error logged, for a message without one.
NetworkViewRef NetworkViewOf(const NetworkMessageInfo& info);
} // namespace OrvaneEngine
