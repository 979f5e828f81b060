#include "scripting-api/UserAuthorizationDialog.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/Application.h"
#include "scripting-api/Debug.h"
#include "scripting-api/GUIBuiltinSkin.h"
#include "scripting-api/GUILayout.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/Screen.h"
#include "scripting-api/Texture2D.h"

namespace OrvaneEngine
{
namespace
{
constexpr int kUpperLeft = 0, kUpperCenter = 1;
const Color kText(0.9f, 0.9f, 0.9f, 1.0f);
const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

ObjectRef<Texture2D> BuiltinTexture(const char* name)
{
    ::Texture2D* native = FindBuiltinGUITexture(name);
    if (native == nullptr)
        return ObjectRef<Texture2D>();
    return ObjectRef<Texture2D>(static_cast<Texture2D*>(Scripting::ScriptingWrapperFor(native)));
}

void SetState(GUIStyleState* state, const char* background, const Color& text)
{
    if (background != nullptr)
        state->set_background(BuiltinTexture(background));
    state->set_textColor(text);
}

void SetInsets(GUIStyle& style, const RectOffset& border, const RectOffset& margin, const RectOffset& padding)
{
    style.set_border(&border);
    style.set_margin(&margin);
    style.set_padding(&padding);
}

// The dialog's own look, whatever skin the game uses.
ScriptRef<GUISkin> DialogSkin(const GUISkin* gameSkin)
{
    ScriptRef<GUISkin> skin(new GUISkin());
    // The game's font, so the dialog's text shows in the font its GUI shows.
    if (gameSkin != nullptr)
        skin->set_font(gameSkin->get_font());
    const RectOffset six(6, 6, 6, 6), four(4, 4, 4, 4), none(0, 0, 0, 0);

    ScriptRef<GUIStyle> box(new GUIStyle());
    box->set_name("box");
    SetState(box->get_normal().Get(), "GameSkin/box.png", kText);
    SetInsets(*box, six, four, RectOffset(6, 6, 4, 4));
    skin->set_box(box.Get());

    ScriptRef<GUIStyle> button(new GUIStyle());
    button->set_name("button");
    SetState(button->get_normal().Get(), "GameSkin/button.png", kText);
    SetState(button->get_hover().Get(), "GameSkin/button hover.png", kWhite);
    SetState(button->get_active().Get(), "GameSkin/button active.png", kText);
    SetInsets(*button, six, four, RectOffset(8, 8, 4, 4));
    skin->set_button(button.Get());

    ScriptRef<GUIStyle> label(new GUIStyle());
    label->set_name("label");
    SetState(label->get_normal().Get(), nullptr, kText);
    SetInsets(*label, none, four, RectOffset(6, 6, 4, 4));
    label->set_alignment(kUpperLeft);
    skin->set_label(label.Get());

    ScriptRef<GUIStyle> window(new GUIStyle());
    window->set_name("window");
    SetState(window->get_normal().Get(), "GameSkin/window.png", kWhite);
    // The built-in window texture is 12 texels square: wider borders would overlap and draw
    // its middle as a band across the window.
    SetInsets(*window, four, none, RectOffset(8, 8, 20, 5));
    window->set_alignment(kUpperCenter);
    window->set_contentOffset(Vector2(0, -18));
    skin->set_window(window.Get());
    return skin;
}

const char* MessageFor(int mode)
{
    switch (mode)
    {
    case 3:
        return "Allow camera and microphone access?";
    case 1:
        return "Allow camera access?";
    case 2:
        return "Allow microphone access?";
    default:
        return nullptr;
    }
}
} // namespace

void UserAuthorizationDialog::Start()
{
    m_WarningIcon = BuiltinTexture("WarningSign.psd");
    const int width = Screen::get_width(), height = Screen::get_height();
    if (width < kWidth || height < kHeight)
    {
        Debug::LogError(std::string("UserAuthorizationDialog: the screen is too small to ask for access; the request "
                                    "is refused."));
        Application::ReplyToUserAuthorizationRequest(false);
    }
    m_WindowRect = Rect(float(width / 2 - 192), float(height / 2 - 77), float(kWidth), float(kHeight));
}

void UserAuthorizationDialog::OnGUI()
{
    ScriptRef<GUISkin> gameSkin(GUI::get_skin());
    m_Skin = DialogSkin(gameSkin.Get());
    if (m_Content == nullptr)
        m_Content = GUI::WindowFunction::Make([this](int id) { DoUserAuthorizationDialog(id); });
    GUI::set_skin(m_Skin.Get());
    m_WindowRect = GUI::Window(0, m_WindowRect, m_Content.Get(), std::string("Access request"));
    GUI::set_skin(gameSkin.Get());
}

void UserAuthorizationDialog::DoUserAuthorizationDialog(int)
{
    const char* message = MessageFor(Application::GetUserAuthorizationRequestMode());
    GUILayout::FlexibleSpace();
    GUI::set_backgroundColor(Color(0.9f, 0.9f, 0.9f, 0.7f));
    GUILayout::BeginHorizontal(GUIStyle::FromName("box"));
    GUILayout::FlexibleSpace();
    GUILayout::BeginVertical();
    GUILayout::FlexibleSpace();
    GUILayout::Label(ObjectRef<Texture>(m_WarningIcon.GetWrapper()));
    GUILayout::FlexibleSpace();
    GUILayout::EndVertical();
    GUILayout::FlexibleSpace();
    GUILayout::BeginVertical();
    GUILayout::FlexibleSpace();
    if (message == nullptr)
    {
        // Nothing to ask: the groups opened above are closed so the layout stays balanced.
        GUILayout::EndVertical();
        GUILayout::EndHorizontal();
        return;
    }
    GUILayout::Label(std::string(message));
    GUILayout::FlexibleSpace();
    GUILayout::EndVertical();
    GUILayout::FlexibleSpace();
    GUILayout::EndHorizontal();
    GUILayout::FlexibleSpace();
    GUI::set_backgroundColor(kWhite);
    GUILayout::BeginHorizontal();
    if (GUILayout::Button(std::string("Deny")))
        Application::ReplyToUserAuthorizationRequest(false);
    GUILayout::FlexibleSpace();
    if (GUILayout::Button(std::string("Always Allow")))
        Application::ReplyToUserAuthorizationRequest(true, true);
    GUILayout::Space(5);
    if (GUILayout::Button(std::string("Allow")))
        Application::ReplyToUserAuthorizationRequest(true);
    GUILayout::EndHorizontal();
    GUILayout::FlexibleSpace();
}

MonoClass* UserAuthorizationDialog::Register(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "OrvaneEngine", "UserAuthorizationDialog")
        .Parent(monoBehaviour)
        .CppType<UserAuthorizationDialog>()
        .Method<&UserAuthorizationDialog::Start>("Start")
        .Method<&UserAuthorizationDialog::OnGUI>("OnGUI");
}
} // namespace OrvaneEngine
