// The pop-up menu of a player in the social lists, shown near the player's entry ("Name" text);
// its private-chat choice asks the social view for a private chat with the player (event 66).
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Vector3.h"

#include <string>

struct MonoImage;
struct MonoClass;

namespace VqGUI::Social
{
class SocialPopMenu : public OrvaneEngine::MonoBehaviour
{
public:
    void Show(const OrvaneEngine::Vector3& position, const std::string& name, bool online);
    void OnPrivateChat();
    void Close();
    const std::string& Name() const { return m_Name; }
    bool Online() const { return m_Online; }
    static MonoClass* Register(MonoImage* image);

private:
    std::string m_Name;
    bool m_Online = false;
};
} // namespace VqGUI::Social
