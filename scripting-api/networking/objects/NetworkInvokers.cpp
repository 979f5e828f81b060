/*
 * Keeps one process-wide map from call hash to invoker and answers every lookup from it. The
 * Register functions differ only in the kind they pass to AddInvoker, and the GetInvokerForHash
 * variants only in the kind they demand from the shared lookup. Each search by hash goes through
 * FindInvoker, which hands out a pointer into the map itself. Registration has to come before the
 * first message that needs a hash, because an unknown hash is reported as not found and is not
 * retried. No lock guards the map here.
 */
#include "scripting-api/networking/objects/NetworkInvokers.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/networking/objects/NetworkBehaviour.h"

#include <map>

namespace OrvaneEngine::Networking
{
namespace
{
// Ordered by hash: the table is read on every received call and filled once.
std::map<int32_t, Invoker>& InvokerTable()
{
    // Built on the first call, so registration that runs during static initialisation of another
    // source still finds a constructed map.
    static std::map<int32_t, Invoker> s_Table;
    return s_Table;
}

std::string ClassText(MonoClass* klass)
{
    // AddInvoker stores the class unchecked, so a null one can reach the debug text and the dump.
    if (klass == nullptr)
        return "(none)";
    // A class outside any namespace gives its bare name, without a leading dot.
    const std::string nameSpace = mono_class_get_namespace(klass);
    return nameSpace.empty() ? std::string(mono_class_get_name(klass)) : nameSpace + "." + mono_class_get_name(klass);
}
} // namespace

const char* ZarnetInvokeTypeName(ZarnetInvokeType type)
{
    switch (type)
    {
    case ZarnetInvokeType::Command:
        return "Command";
    case ZarnetInvokeType::ClientRpc:
        return "ClientRpc";
    case ZarnetInvokeType::SyncEvent:
        return "SyncEvent";
    case ZarnetInvokeType::SyncList:
        return "SyncList";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "?";
}

std::string Invoker::DebugString() const
{
    // A Command on class Player of namespace Game with method RunCmdFire reads
    // "Command:Game.Player:RunCmdFire".
    return std::string(ZarnetInvokeTypeName(invokeType)) + kInvokerSeparator + ClassText(invokeClass) +
           kInvokerSeparator + invokeFunction.get_MethodName();
}

bool ClassIsOrDerivesFrom(MonoClass* klass, MonoClass* base)
{
    // A class's chain of parents ends at the root; the bound only guards a broken registry.
    for (int depth = 0; klass != nullptr && depth < 256; ++depth, klass = mono_class_get_parent(klass))
        if (klass == base)
            return true;
    // A null klass ends here at once, and a null base never matches because the loop stops before
    // it compares a null class. So does a chain with no match in its first 256 classes.
    return false;
}

// If hash 42 is registered as a Command and then as a ClientRpc, the second call changes nothing,
// and a later ClientRpc lookup of 42 fails on the kind.
void NetworkBehaviour::AddInvoker(ZarnetInvokeType type, MonoClass* invokeClass, int32_t cmdHash, CmdDelegate func)
{
    auto& table = InvokerTable();
    // The first registration of a hash wins, whatever its kind.
    if (table.count(cmdHash) != 0)
        return;
    Invoker invoker;
    invoker.invokeType = type;
    invoker.invokeClass = invokeClass;
    invoker.invokeFunction = std::move(func);
    // Logged before the emplace below, because that moves the invoker and its method name away.
    if (LogFilter::get_logDev())
        Debug::Log(Format("Invoker registered: %s hash %d %s", ZarnetInvokeTypeName(type), cmdHash,
                          invoker.invokeFunction.get_MethodName().c_str()));
    table.emplace(cmdHash, std::move(invoker));
}

void NetworkBehaviour::RegisterCommandDelegate(MonoClass* invokeClass, int32_t cmdHash, CmdDelegate func)
{
    AddInvoker(ZarnetInvokeType::Command, invokeClass, cmdHash, std::move(func));
}

void NetworkBehaviour::RegisterRpcDelegate(MonoClass* invokeClass, int32_t cmdHash, CmdDelegate func)
{
    AddInvoker(ZarnetInvokeType::ClientRpc, invokeClass, cmdHash, std::move(func));
}

void NetworkBehaviour::RegisterEventDelegate(MonoClass* invokeClass, int32_t cmdHash, CmdDelegate func)
{
    AddInvoker(ZarnetInvokeType::SyncEvent, invokeClass, cmdHash, std::move(func));
}

void NetworkBehaviour::RegisterSyncListDelegate(MonoClass* invokeClass, int32_t cmdHash, CmdDelegate func)
{
    AddInvoker(ZarnetInvokeType::SyncList, invokeClass, cmdHash, std::move(func));
}

// The pointer stays valid while further entries are added, since map nodes do not move;
// ResetForTests leaves it dangling.
const Invoker* NetworkBehaviour::FindInvoker(int32_t cmdHash)
{
    const auto& table = InvokerTable();
    const auto found = table.find(cmdHash);
    return found != table.end() ? &found->second : nullptr;
}

bool NetworkBehaviour::GetInvokerForHash(int32_t cmdHash, ZarnetInvokeType invokeType, MonoClass*& invokeClass,
                                         CmdDelegate& func)
{
    // Both outputs are cleared first, so after any false return the caller holds a null class and
    // an empty function, never values from an earlier lookup.
    invokeClass = nullptr;
    func = CmdDelegate();
    const Invoker* invoker = FindInvoker(cmdHash);
    if (invoker == nullptr)
    {
        if (LogFilter::get_logDev())
            Debug::Log(Format("No invoker for hash %d", cmdHash));
        return false;
    }
    // An entry can be registered with a null function; calling it would jump through a null
    // pointer.
    if (!invoker->invokeFunction)
    {
        if (LogFilter::get_logDev())
            Debug::Log(Format("The invoker of hash %d is empty", cmdHash));
        return false;
    }
    // The kind must match, or a message of one kind could run a function registered for another.
    // This is logged as an error, while the two misses above are developer log lines.
    if (invoker->invokeType != invokeType)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("The invoker of hash %d is of another kind", cmdHash));
        return false;
    }
    invokeClass = invoker->invokeClass;
    func = invoker->invokeFunction;
    return true;
}

bool NetworkBehaviour::GetInvokerForHashCommand(int32_t cmdHash, MonoClass*& invokeClass, CmdDelegate& func)
{
    return GetInvokerForHash(cmdHash, ZarnetInvokeType::Command, invokeClass, func);
}

bool NetworkBehaviour::GetInvokerForHashClientRpc(int32_t cmdHash, MonoClass*& invokeClass, CmdDelegate& func)
{
    return GetInvokerForHash(cmdHash, ZarnetInvokeType::ClientRpc, invokeClass, func);
}

bool NetworkBehaviour::GetInvokerForHashSyncEvent(int32_t cmdHash, MonoClass*& invokeClass, CmdDelegate& func)
{
    return GetInvokerForHash(cmdHash, ZarnetInvokeType::SyncEvent, invokeClass, func);
}

bool NetworkBehaviour::GetInvokerForHashSyncList(int32_t cmdHash, MonoClass*& invokeClass, CmdDelegate& func)
{
    return GetInvokerForHash(cmdHash, ZarnetInvokeType::SyncList, invokeClass, func);
}

// True for an entry of any kind, even one whose function is empty; GetInvokerForHash is the
// stricter test.
bool NetworkBehaviour::ContainsCommandDelegate(int32_t cmdHash)
{
    return FindInvoker(cmdHash) != nullptr;
}

// An unknown hash gives an empty text here, whereas the two name functions below fall back to the
// number.
std::string NetworkBehaviour::GetInvoker(int32_t cmdHash)
{
    const Invoker* invoker = FindInvoker(cmdHash);
    return invoker != nullptr ? invoker->DebugString() : std::string();
}

void NetworkBehaviour::DumpInvokers()
{
    const auto& table = InvokerTable();
    Debug::Log(Format("Invokers: %d", static_cast<int>(table.size())));
    // The map's order makes the lines ascend by signed hash, negative hashes first.
    for (const auto& [hash, invoker] : table)
        Debug::Log(Format("  Invoker:%s:%s %s %d", ClassText(invoker.invokeClass).c_str(),
                          invoker.invokeFunction.get_MethodName().c_str(), ZarnetInvokeTypeName(invoker.invokeType),
                          hash));
}

// Gives for example "Command:RunCmdFire", or "42" when hash 42 is not registered.
std::string NetworkBehaviour::GetCmdHashHandlerName(int32_t cmdHash)
{
    const Invoker* invoker = FindInvoker(cmdHash);
    if (invoker == nullptr)
        return std::to_string(cmdHash);
    return std::string(ZarnetInvokeTypeName(invoker->invokeType)) + kInvokerSeparator +
           invoker->invokeFunction.get_MethodName();
}

// With the prefix "RunCmd", the method name "RunCmdFire" gives "Fire"; a name without the prefix
// comes back whole.
std::string NetworkBehaviour::GetCmdHashPrefixName(int32_t cmdHash, const std::string& prefix)
{
    const Invoker* invoker = FindInvoker(cmdHash);
    if (invoker == nullptr)
        return std::to_string(cmdHash);
    std::string name = invoker->invokeFunction.get_MethodName();
    // The prefix found anywhere strips as many leading characters as it has.
    if (name.find(prefix) != std::string::npos)
        name = name.substr(std::min(prefix.size(), name.size()));
    return name;
}

size_t NetworkBehaviour::InvokerCount()
{
    return InvokerTable().size();
}

// Afterwards a hash can be registered anew, with a different kind or function.
void NetworkBehaviour::ResetForTests()
{
    InvokerTable().clear();
}
} // namespace OrvaneEngine::Networking
