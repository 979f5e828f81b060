/*
 * Builds a process-wide table of script names and channels, and compares it with the list received
 * from the other side. ReinitializeScriptCRCs empties the table and runs a static registration
 * routine on the classes of an image, while RegisterBehaviour stores one entry. Validate reads
 * whatever the table holds at that moment, so registration has to come first. All of it works on
 * one instance created on first use, without locking.
 */
#include "scripting-api/networking/objects/NetworkCRC.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkBehaviour.h"

#include <cstring>
#include <memory>

namespace OrvaneEngine::Networking
{
namespace
{
// The holder is a function-local static, so it exists before its first use, and ResetForTests can
// empty it without ending its life.
std::unique_ptr<NetworkCRC>& Instance()
{
    static std::unique_ptr<NetworkCRC> s_Instance;
    return s_Instance;
}

// Runs once for each class visited; context carries the NetworkBehaviour class. Only a direct
// child passes the parent test, so a class two levels down is skipped, and a null context skips
// every class.
void RunRegistrationOf(MonoClass* klass, void* context)
{
    MonoClass* networkBehaviour = static_cast<MonoClass*>(context);
    if (networkBehaviour == nullptr || mono_class_get_parent(klass) != networkBehaviour)
        return;
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        if ((mono_method_get_flags(method) & METHOD_ATTRIBUTE_STATIC) == 0 ||
            std::strcmp(mono_method_get_name(method), kRegisterScriptCRCRoutine) != 0)
            continue;
        // The exception is collected here and logged, so one failing routine does not stop the
        // walk over the remaining classes.
        MonoException* exception = nullptr;
        mono_runtime_invoke(method, nullptr, nullptr, &exception);
        if (exception != nullptr)
            Debug::LogError(Format("%s of %s raised: %s", kRegisterScriptCRCRoutine, mono_class_get_name(klass),
                                   exception->GetMessage().c_str()));
        return;
    }
}
} // namespace

NetworkCRC& NetworkCRC::get_singleton()
{
    if (!Instance())
        Instance() = std::make_unique<NetworkCRC>();
    return *Instance();
}

// A name registered twice keeps one entry with the later channel, which also keeps the count
// compared in ValidateInternal unchanged.
void NetworkCRC::RegisterBehaviour(const std::string& name, int channel)
{
    get_singleton().m_Scripts[name] = channel;
}

void NetworkCRC::ReinitializeScriptCRCs(MonoImage* image)
{
    get_singleton().m_Scripts.clear();
    mono_orvane_for_each_class(image, &RunRegistrationOf, NetworkBehaviour::Class());
}

bool NetworkCRC::Validate(const std::vector<NetworkSystem::CRCMessageEntry>& remoteScripts, int numChannels)
{
    return get_singleton().ValidateInternal(remoteScripts, numChannels);
}

// Stops at the first disagreement, counts before entries. With numChannels 2, an entry on channel
// 1 passes and one on channel 2 fails.
bool NetworkCRC::ValidateInternal(const std::vector<NetworkSystem::CRCMessageEntry>& remoteScripts, int numChannels)
{
    if (m_Scripts.size() != remoteScripts.size())
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning(Format("Script check: the client has %d networked scripts, the server %d",
                                     static_cast<int>(m_Scripts.size()), static_cast<int>(remoteScripts.size())));
        Dump(remoteScripts);
        return false;
    }
    for (const NetworkSystem::CRCMessageEntry& entry : remoteScripts)
    {
        if (LogFilter::get_logDebug())
            Debug::Log(Format("Script: %s Channel: %d", entry.name.c_str(), entry.channel));
        // Channels are compared only for a name the local table also has; the range test below
        // applies to every entry reached.
        const auto local = m_Scripts.find(entry.name);
        if (local != m_Scripts.end() && local->second != entry.channel)
        {
            if (LogFilter::get_logError())
                Debug::LogError(Format("Script check: channel mismatch for %s: local channel %d, remote channel %d",
                                       entry.name.c_str(), local->second, entry.channel));
            Dump(remoteScripts);
            return false;
        }
        if (entry.channel >= numChannels)
        {
            if (LogFilter::get_logError())
                Debug::LogError(
                    Format("Script check: channel %d of %s is out of range", entry.channel, entry.name.c_str()));
            Dump(remoteScripts);
            return false;
        }
    }
    return true;
}

// Writes both tables whatever the log level, since the level tests in ValidateInternal cover only
// its own messages.
void NetworkCRC::Dump(const std::vector<NetworkSystem::CRCMessageEntry>& remoteScripts) const
{
    for (const auto& [name, channel] : m_Scripts)
        Debug::Log(Format("Script check, local: %s channel %d", name.c_str(), channel));
    for (const NetworkSystem::CRCMessageEntry& entry : remoteScripts)
        Debug::Log(Format("Script check, remote: %s channel %d", entry.name.c_str(), entry.channel));
}

// Also drops the check flag, which is false again in the next instance. References from
// get_singleton dangle after this.
void NetworkCRC::ResetForTests()
{
    Instance().reset();
}
} // namespace OrvaneEngine::Networking
