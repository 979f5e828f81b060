// The game's screen manager: loads the screen prefabs of its object's prefab loader, hides them
// and picks the loading panel out of them. The engine has a GUI manager of its own (the
// immediate-mode one); this one is the script class "GUIManager" of the game's image.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

struct MonoImage;
struct MonoClass;
class GUILoadingPanel;

namespace GameGUI
{
class GUIManager : public OrvaneEngine::MonoBehaviour
{
public:
    void Awake() {}
    void ResetGui() {}
    void Initialize();
    GUILoadingPanel* get_loadingPanel() const;

    static MonoClass* Register(MonoImage* image);

private:
    ScriptRef<MonoObject> m_LoadingPanel;
};
} // namespace GameGUI
