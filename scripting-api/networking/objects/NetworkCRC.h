#pragma once
// NetworkCRC: the table of networked behaviour scripts this process knows, each with the channel
// it sends its state on, and the client's check that the server's table agrees with it. A
// mismatch means the two were built from different scripts or channel settings.
#include <map>
#include <string>
#include <vector>

struct MonoImage;

namespace OrvaneEngine::Networking::NetworkSystem
{
struct CRCMessageEntry;
}

namespace OrvaneEngine::Networking
{
// The class-level routine of a behaviour class that registers its script.
inline constexpr const char* kRegisterScriptCRCRoutine = "RegisterNetworkScriptCRC";

class NetworkCRC
{
public:
    static NetworkCRC& get_singleton();
    static bool get_scriptCRCCheck() { return get_singleton().m_ScriptCRCCheck; }
    static void set_scriptCRCCheck(bool value) { get_singleton().m_ScriptCRCCheck = value; }
    const std::map<std::string, int>& get_scripts() const { return m_Scripts; }

    static void RegisterBehaviour(const std::string& name, int channel);
    // Empties the table, then runs the registration routine of every class of the image whose
    // direct base is NetworkBehaviour.
    static void ReinitializeScriptCRCs(MonoImage* image);
    static bool Validate(const std::vector<NetworkSystem::CRCMessageEntry>& remoteScripts, int numChannels);

    static void ResetForTests();

private:
    bool ValidateInternal(const std::vector<NetworkSystem::CRCMessageEntry>& remoteScripts, int numChannels);
    void Dump(const std::vector<NetworkSystem::CRCMessageEntry>& remoteScripts) const;

    std::map<std::string, int> m_Scripts;
    bool m_ScriptCRCCheck = false;
};
} // namespace OrvaneEngine::Networking
