#pragma once
// UserAuthorizationDialog: the window that asks the user whether the application may use the
// camera, the microphone or both, as a script requested. The user-authorization manager keeps
// one on a hidden object while a request is pending; its buttons answer the request through
// Application.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Rect.h"

namespace OrvaneEngine
{
class Texture2D;

class UserAuthorizationDialog : public MonoBehaviour
{
public:
    // Refuses at once when the screen cannot hold the window.
    void Start();
    void OnGUI();
    void DoUserAuthorizationDialog(int windowID);

    const Rect& GetWindowRect() const { return m_WindowRect; }

    static constexpr int kWidth = 385;
    static constexpr int kHeight = 155;

    // The class "OrvaneEngine.UserAuthorizationDialog" with Start and OnGUI, in the given image.
    static MonoClass* Register(MonoImage* image);

private:
    ObjectRef<Texture2D> m_WarningIcon;
    Rect m_WindowRect;
    // The skin of the last event: the window draws with it after OnGUI returned.
    ScriptRef<GUISkin> m_Skin;
    ScriptRef<GUI::WindowFunction> m_Content;
};
} // namespace OrvaneEngine
