// The chat sample's stage hand: the sample scene has no bundles and no server, so on start it
// gives the chat its row templates from the scene, emotion frames of solid colours, a hero and
// a short history, and opens the dialog on the general channel.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Texture2D.h"

#include <vector>

struct MonoImage;
struct MonoClass;

namespace VqGUI::Chat
{
class SampleChatSetup : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr const char* kDialogName = "GUIChatDlg";
    static constexpr const char* kTemplatesName = "Templates";
    static constexpr const char* kHero = "Hero";

    void Start();
    void OnDestroy();

    static MonoClass* Register(MonoImage* image);

private:
    std::vector<ScriptRef<OrvaneEngine::Texture2D>> m_Textures;
};
} // namespace VqGUI::Chat
