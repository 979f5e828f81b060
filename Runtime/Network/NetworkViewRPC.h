#pragma once
// The script side of remote calls on a network view: finding the method a call names on the
// game object's scripts, mapping the method's parameters and the caller's managed arguments onto
// the wire kinds of RPCPacking, and invoking every script that has the method with the
// arguments read back from an arriving call. The arriving call's handler lives here too.
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/SystemAddress.h"
#include "Runtime/Network/RPCPacking.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class MonoBehaviour;
class Object;
namespace Orvane
{
class GameObject;
}
namespace PeerKit
{
struct RPCParameters;
} // namespace PeerKit

// The wire kind of a parameter or argument class (Unsupported for anything a call cannot carry).
RPCKind RPCKindOfClass(ScriptingClassPtr klass);
// The method's name, its class's name and its parameter kinds.
RPCMethodDeclaration DescribeRPCMethod(ScriptingMethodMono method);

// 1 with the method stored, 0 when the script has no method of that name, -1 (logged) when the
// object is no script, the method lacks the remote-call attribute or the script is not loaded.
int FindRPCMethod(Object* script, const char* name, ScriptingMethodMono& out, const Object* context);

// Packs the arguments against the first script of the game object that has the method; later
// scripts with it only check them. False (logged) when none has it or an argument is refused.
bool PackRPCParameters(Orvane::GameObject& gameObject, const char* name, PeerKit::BitStream& stream,
                       ScriptingArrayPtr args, const Object* context);
// Runs the method on every script of the game object that has it, in component order, each
// reading the same arguments from the stream's current position.
bool UnpackAndInvokeRPCMethod(Orvane::GameObject& gameObject, const char* name, PeerKit::BitStream& stream,
                              const PeerKit::SystemAddress& sender, const NetworkViewID& viewID, uint64_t timestamp,
                              const Object* context);

// Runs one script's method with the arguments read from the stream (the message information
// parameter filled from info); false (logged) when they do not match or the method raised.
bool InvokeRPCMethodOnScript(MonoBehaviour& script, ScriptingMethodMono method, PeerKit::BitStream& stream,
                             const NetworkMessageInfo& info, const Object* context);

// A copy of exactly the call's argument bits.
PeerKit::BitStream RPCArgumentsOf(const PeerKit::RPCParameters& parameters);

// The peer's handler of every arriving script call.
void NetworkViewRPCCallScript(PeerKit::RPCParameters* parameters);
// Registers a script method name with the manager in the context (the scripting back end calls
// it for every method with the remote-call attribute).
void RegisterRPC(const char* name);
// Every name registered so far: a manager made later registers them with its own peer.
std::vector<std::string> GetRegisteredScriptRPCNames();
