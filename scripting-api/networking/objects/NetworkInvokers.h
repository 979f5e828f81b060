#pragma once
// The library-wide invoker table: a 32-bit hash names one command, remote call, synchronised
// event or synchronised-list operation, and the function that unpacks and runs it on a
// behaviour. Registration code outside the library fills it at start-up; received messages
// find their function by the hash. Entries are only ever added.
#include <cstdint>
#include <string>

struct MonoClass;

namespace OrvaneEngine::Networking
{
class NetworkBehaviour;
class NetworkReader;

enum class ZarnetInvokeType : int
{
    Command = 0,
    ClientRpc = 1,
    SyncEvent = 2,
    SyncList = 3,
};
const char* ZarnetInvokeTypeName(ZarnetInvokeType type);

// The function that reads a call's arguments and runs the call on its target, with the name
// of the method it stands for (the log lines and the handler names print it).
class CmdDelegate
{
public:
    using Function = void (*)(NetworkBehaviour& target, NetworkReader& reader);
    CmdDelegate() = default;
    CmdDelegate(Function function, std::string methodName) : m_Function(function), m_Name(std::move(methodName)) {}

    explicit operator bool() const { return m_Function != nullptr; }
    void operator()(NetworkBehaviour& target, NetworkReader& reader) const { m_Function(target, reader); }
    const std::string& get_MethodName() const { return m_Name; }
    Function get_Function() const { return m_Function; }

private:
    Function m_Function = nullptr;
    std::string m_Name;
};

struct Invoker
{
    ZarnetInvokeType invokeType = ZarnetInvokeType::Command;
    MonoClass* invokeClass = nullptr;
    CmdDelegate invokeFunction;

    std::string DebugString() const;
};

// The separator of the debug and handler names, and the method-name prefixes of each kind.
inline constexpr const char* kInvokerSeparator = ":";
inline constexpr const char* kCommandPrefix = "RunCmd";
inline constexpr const char* kRpcPrefix = "RunRpc";
inline constexpr const char* kEventPrefix = "RunEvent";
inline constexpr const char* kListPrefix = "RunList";

// "Is or derives from", walking the class's parents.
bool ClassIsOrDerivesFrom(MonoClass* klass, MonoClass* base);
} // namespace OrvaneEngine::Networking
