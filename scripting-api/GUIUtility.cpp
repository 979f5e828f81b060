/*
 * Backs the script-side helpers of immediate-mode GUI: control ids, hot and keyboard control,
 * per-control state objects, skins, coordinate conversion and the engine's calls around OnGUI.
 * BeginGUI records the skin mode and instance id and prepares layout; EndGUI runs the layout step
 * and clears what the pass left behind; EndGUIFromException takes the place of that cleanup when a
 * pass throws, and tells a deliberate ExitGUI from a real error. Most accessors are thin views of
 * native GUI state, some on the current state and some on the eternal one. State objects live in a
 * map keyed by control id and persist between passes.
 */
#include "scripting-api/GUIUtility.h"

#include "Platform/Application/SystemServices.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Event.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUIClip.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUIConversions.h"
#include "scripting-api/GUILayoutUtility.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/Types.h"

#include <unordered_map>

namespace OrvaneEngine
{
namespace
{
// Both values are written by BeginGUI: the mode picks the default skin, and the id lets EndGUI
// select the same layout list again.
int s_GUISkinMode = 0;
int s_GUIBegunInstanceID = 0;

// Built on first use. The references keep the objects alive between events, and an entry stays
// until Store overwrites it.
std::unordered_map<int, ScriptRef<MonoObject>>& StateObjects()
{
    static std::unordered_map<int, ScriptRef<MonoObject>> s_Objects;
    return s_Objects;
}

// A null exception gives false, since the cast of a null pointer is null.
bool IsExitGUI(const MonoObject* exception)
{
    return dynamic_cast<const ExitGUIException*>(exception) != nullptr;
}

// The open scroll views are one list for every pass; a pass that ended inside one (returned
// early, or left through an exception such as ExitGUI) would leave it open for the next pass,
// whose scroll requests would then move it, and the list would grow with every event.
void CloseScrollViewsLeftOpen()
{
    GUI::ScrollViewStates().Clear();
}
} // namespace

// ---- state objects ----

MonoObject* GUIStateObjects::Find(int controlID)
{
    // Null means either no entry or an entry holding null; Contains tells the two apart.
    auto found = StateObjects().find(controlID);
    return found != StateObjects().end() ? found->second.Get() : nullptr;
}

bool GUIStateObjects::Contains(int controlID)
{
    return StateObjects().count(controlID) != 0;
}

void GUIStateObjects::Store(int controlID, MonoObject* object)
{
    StateObjects()[controlID] = ScriptRef<MonoObject>(object);
}

// Returns the stored object while its class matches, otherwise creates one and stores it in its
// place. State of another class under the same id is thereby lost.
MonoObject* GUIStateObjects::GetStateObject(MonoClass* type, int controlID)
{
    if (type == nullptr)
        throw System::ArgumentException("GUIStateObjects: the state object's class is null.");
    MonoObject* stored = Find(controlID);
    // The class must be exactly the same: an object of a derived class is replaced, whereas
    // QueryStateObject accepts it.
    if (stored != nullptr && mono_object_get_class(stored) == type)
        return stored;
    MonoObject* created = mono_object_new(mono_domain_get(), type);
    if (created == nullptr)
    {
        const std::string message = "GUIStateObjects: the class " + std::string(mono_class_get_name(type)) +
                                    " cannot be created without arguments; no state object is kept.";
        ErrorString(message.c_str());
        return nullptr;
    }
    // The constructor runs before Store, so if it throws, the map keeps its earlier entry.
    mono_runtime_object_init(created);
    Store(controlID, created);
    return created;
}

// Never creates anything. An unknown id throws, while a stored null or an object of an unrelated
// class gives null.
MonoObject* GUIStateObjects::QueryStateObject(MonoClass* type, int controlID)
{
    if (type == nullptr)
        throw System::ArgumentException("GUIStateObjects: the state object's class is null.");
    if (!Contains(controlID))
        throw KeyNotFoundException("GUIStateObjects: no state object for control " + std::to_string(controlID));
    MonoObject* stored = Find(controlID);
    if (stored == nullptr)
        return nullptr;
    MonoClass* klass = mono_object_get_class(stored);
    return klass == type || mono_class_is_subclass_of(klass, type, false) ? stored : nullptr;
}

size_t GUIStateObjects::GetCountForTests()
{
    return StateObjects().size();
}

// ---- display targets ----

GUITargetAttribute::GUITargetAttribute(int displayIndex, int displayIndex1, std::initializer_list<int> displayIndexList)
    : m_DisplayMask(Bit(displayIndex) | Bit(displayIndex1))
{
    for (int index : displayIndexList)
        m_DisplayMask |= Bit(index);
}

// Finds the method by name, builds its attributes and returns the first one's display mask. Every
// failure on the way gives -1, which as a mask has all bits set.
int GUITargetAttribute::GetGUITargetAttrValue(MonoObject* type, MonoString* methodName)
{
    MonoType* monoType = type != nullptr ? mono_orvane_type_object_get_type(type) : nullptr;
    MonoClass* klass = monoType != nullptr ? mono_class_from_mono_type(monoType) : nullptr;
    if (klass == nullptr || methodName == nullptr)
        return -1;
    MonoMethod* method = nullptr;
    // The walk goes from the class towards its bases, so a method redeclared in a derived class
    // hides the base's, along with the base's attribute.
    for (MonoClass* c = klass; c != nullptr && method == nullptr; c = mono_class_get_parent(c))
    {
        void* iterator = nullptr;
        // Matches on name and on not being static; parameters are not compared, so the first
        // overload found wins. The break leaves only this inner loop, and the outer one stops
        // because method is set.
        while (MonoMethod* m = mono_class_get_methods(c, &iterator))
            if (m->name == methodName->text && (m->flags & METHOD_ATTRIBUTE_STATIC) == 0)
            {
                method = m;
                break;
            }
    }
    if (method == nullptr)
        return -1;
    MonoCustomAttrInfo* info = mono_custom_attrs_from_method(method);
    if (info == nullptr)
        return -1;
    MonoClass* attributeClass = mono_orvane_class_for_cpp_type(typeid(GUITargetAttribute));
    int mask = -1;
    // The array is held by a reference while its first element is read, and info can be freed as
    // soon as the attributes are built.
    ScriptRef<MonoArray> attributes(mono_orvane_custom_attrs_construct_of(info, attributeClass));
    mono_custom_attrs_free(info);
    if (attributes != nullptr && attributes->length > 0)
    {
        auto* first = reinterpret_cast<MonoObject**>(attributes->data.get())[0];
        if (auto* target = dynamic_cast<GUITargetAttribute*>(first))
            mask = target->m_DisplayMask;
    }
    return mask;
}

// ---- control ids ----

int GUIUtility::GetControlID(int hint, FocusType focus)
{
    // The cast carries the number over unchanged, so the script and native FocusType enums must
    // keep the same values.
    return GetGUIState().GetControlID(hint, static_cast<::FocusType>(focus));
}

int GUIUtility::GetControlID(const GUIContent* contents, FocusType focus)
{
    // Null contents use hint 0, the same as a caller who passes no distinguishing hint.
    return GetControlID(contents != nullptr ? contents->get_hash() : 0, focus);
}

int GUIUtility::GetControlID(int hint, FocusType focus, const Rect& position)
{
    return GetGUIState().GetControlID(hint, static_cast<::FocusType>(focus), GUIRectToNative(position));
}

int GUIUtility::GetControlID(const GUIContent* contents, FocusType focus, const Rect& position)
{
    return GetControlID(contents != nullptr ? contents->get_hash() : 0, focus, position);
}

int GUIUtility::GetPermanentControlID()
{
    // The counter belongs to the eternal state, not to the current state that GetControlID asks,
    // and each call moves it on by one.
    return GetEternalGUIState().m_NextControlID++;
}

// ---- focus and ownership ----

int GUIUtility::get_hotControl()
{
    // The hot control is kept in the eternal state and so is shared between GUI states, while the
    // keyboard control below belongs to the current one.
    return GetEternalGUIState().m_HotControl;
}

void GUIUtility::set_hotControl(int value)
{
    GetEternalGUIState().m_HotControl = value;
}

int GUIUtility::get_keyboardControl()
{
    return GetGUIState().m_MultiFrameGUIState.m_KeyboardControl;
}

void GUIUtility::set_keyboardControl(int value)
{
    GetGUIState().m_MultiFrameGUIState.m_KeyboardControl = value;
}

bool GUIUtility::get_mouseUsed()
{
    return GetGUIState().m_MouseUsed != 0;
}

void GUIUtility::set_mouseUsed(bool value)
{
    GetGUIState().m_MouseUsed = value ? 1 : 0;
}

bool GUIUtility::get_hasModalWindow()
{
    // The window state may not exist, which counts as having no modal window.
    const IMGUI::GUIWindowState* windows = GetGUIState().m_MultiFrameGUIState.m_Windows.get();
    return windows != nullptr && windows->HasModalWindow();
}

void GUIUtility::SetDidGUIWindowsEatLastEvent(bool value)
{
    if (GUIManager* manager = GetGUIManagerPtr())
        manager->SetDidGUIWindowsEatLastEvent(value, GetGUIStateCurrentDisplayIndex());
}

bool GUIUtility::get_textFieldInput()
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetTextFieldInput();
}

void GUIUtility::set_textFieldInput(bool value)
{
    // Without an input manager the value is dropped, and the getter then reports false.
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(value);
}

std::string GUIUtility::get_systemCopyBuffer()
{
    return SystemServices::PasteboardString();
}

void GUIUtility::set_systemCopyBuffer(const std::string& value)
{
    SystemServices::SetPasteboardString(value);
}

float GUIUtility::get_pixelsPerPoint()
{
    return GetGUIState().m_PixelsPerPoint;
}

// ---- leaving GUI code ----

void GUIUtility::ExitGUI()
{
    // Does not return: the exception unwinds the script's GUI code and is recognised again in
    // EndGUIFromException.
    throw ExitGUIException();
}

void GUIUtility::CheckOnGUI()
{
    // The depth is above zero only while an OnGUI call is running, so calls from other script code
    // end here.
    if (GetGUIState().m_OnGUIDepth <= 0)
        throw System::ArgumentException("GUI controls work only inside a behaviour's OnGUI call.");
}

// ---- skins ----

GUISkin* GUIUtility::GetDefaultSkin()
{
    // The leading :: selects the engine's function; without it the name would find this member. A
    // result that is not a GUISkin becomes null.
    return dynamic_cast<GUISkin*>(::GetDefaultSkin(s_GUISkinMode));
}

GUISkin* GUIUtility::GetBuiltinSkin(int skin)
{
    return dynamic_cast<GUISkin*>(::GetBuiltinSkin(skin));
}

// ---- coordinates ----

Vector2 GUIUtility::GUIToScreenPoint(const Vector2& guiPoint)
{
    return GUIClip::Unclip(guiPoint);
}

Vector2 GUIUtility::ScreenToGUIPoint(const Vector2& screenPoint)
{
    return GUIClip::Clip(screenPoint);
}

Rect GUIUtility::GUIToScreenRect(const Rect& guiRect)
{
    // Only the corner is converted. Width and height are copied, so a scale in the GUI matrix does
    // not change the size.
    const Vector2 p = GUIToScreenPoint(guiRect.get_position());
    return Rect(p.x, p.y, guiRect.m_Width, guiRect.m_Height);
}

Rect GUIUtility::ScreenToGUIRect(const Rect& screenRect)
{
    const Vector2 p = ScreenToGUIPoint(screenRect.get_position());
    return Rect(p.x, p.y, screenRect.m_Width, screenRect.m_Height);
}

void GUIUtility::RotateAroundPivot(float angle, const Vector2& pivotPoint)
{
    const Matrix4x4 m = GUI::get_matrix();
    // The pivot is unclipped with the identity matrix in place. The saved matrix is not lost, as
    // it is multiplied back in at the end.
    GUI::set_matrix(Matrix4x4::get_identity());
    const Vector2 unclipped = GUIClip::Unclip(pivotPoint);
    const Vector3 p(unclipped.x, unclipped.y, 0.0f);
    // Read from right to left: move the pivot to the origin, rotate, move back. With pivot (10, 0)
    // and 90 degrees, (12, 0) becomes (2, 0), then (0, 2), then (10, 2), while the pivot itself
    // stays put.
    const Matrix4x4 t = Matrix4x4::TRS(p, Quaternion::Euler(0.0f, 0.0f, angle), Vector3(1, 1, 1)) *
                        Matrix4x4::TRS(-p, Quaternion::get_identity(), Vector3(1, 1, 1));
    GUI::set_matrix(t * m);
}

void GUIUtility::ScaleAroundPivot(const Vector2& scale, const Vector2& pivotPoint)
{
    const Matrix4x4 m = GUI::get_matrix();
    const Vector2 unclipped = GUIClip::Unclip(pivotPoint);
    const Vector3 p(unclipped.x, unclipped.y, 0.0f);
    // The same sandwich with a scale in the middle. With pivot (10, 10) and scale (2, 2), (12, 10)
    // becomes (2, 0), then (4, 0), then (14, 10).
    const Matrix4x4 t = Matrix4x4::TRS(p, Quaternion::get_identity(), Vector3(scale.x, scale.y, 1.0f)) *
                        Matrix4x4::TRS(-p, Quaternion::get_identity(), Vector3(1, 1, 1));
    // The new transform stands on the left, so it acts on the result of the matrix that was
    // already set.
    GUI::set_matrix(t * m);
}

// ---- the engine's calls around OnGUI ----

void GUIUtility::BeginGUI(int skinMode, int instanceID, int useGUILayout)
{
    s_GUISkinMode = skinMode;
    s_GUIBegunInstanceID = instanceID;
    GUI::ClearSkin();
    // With useGUILayout 0 no layout list is selected or begun for this pass.
    if (useGUILayout != 0)
    {
        GUILayoutUtility::SelectIDList(instanceID, false);
        GUILayoutUtility::Begin(instanceID);
    }
    // Starts the pass unchanged, so that a true flag later comes from a control of this pass.
    GUI::set_changed(false);
}

void GUIUtility::EndGUI(int layoutType)
{
    // Sizes are worked out only in the Layout event. Type 1 uses the normal layout, type 2 the
    // editor window's, and any other value does none.
    if (GetGUIState().GetCurrentEvent().type == static_cast<int>(EventType::Layout))
    {
        if (layoutType == 1)
            GUILayoutUtility::Layout();
        else if (layoutType == 2)
            GUILayoutUtility::LayoutFromEditorWindow();
    }
    // Goes back to the list of the instance last given to BeginGUI, in case code in between
    // selected another.
    GUILayoutUtility::SelectIDList(s_GUIBegunInstanceID, false);
    GUIContent::ClearStaticCache();
    CloseScrollViewsLeftOpen();
}

// Returns true when the pass ended through ExitGUI, which is a normal way out, and false for a
// null or any other exception. The scroll view cleanup happens before that decision, so it does
// not depend on the kind of exception.
bool GUIUtility::EndGUIFromException(MonoObject* exception)
{
    // A window's function that threw is closed by the window's own pass, which may run inside a
    // script's pass with views of its own still open.
    const IMGUI::GUIWindowState* windows = GetGUIState().m_MultiFrameGUIState.m_Windows.get();
    if (windows == nullptr || windows->m_CurrentWindow == nullptr)
        CloseScrollViewsLeftOpen();
    if (exception == nullptr)
        return false;
    if (IsExitGUI(exception))
        return true;
    // An ExitGUI may arrive wrapped in another managed exception. One level is unwrapped; a deeper
    // one counts as an error.
    const auto* managed = dynamic_cast<const MonoException*>(exception);
    return managed != nullptr && IsExitGUI(managed->GetInnerException());
}

// Publishes the classes to the managed side. The CppType links let code go from a C++ type to its
// managed class, as GetGUITargetAttrValue does to find the attribute's class.
void GUIUtility::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    constexpr uint32_t kStatic = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC;
    ManagedClassBuilder(image, "OrvaneEngine", "GUIUtility")
        .Parent(mono_orvane_defaults().objectClass)
        .Sealed()
        .Method<&GUIUtility::BeginGUI>("BeginGUI", kStatic)
        .Method<&GUIUtility::EndGUI>("EndGUI", kStatic)
        .Method<&GUIUtility::EndGUIFromException>("EndGUIFromException", kStatic);
    ManagedClassBuilder(image, "OrvaneEngine", "GUIStateObjects").Parent(mono_orvane_defaults().objectClass).Sealed();
    ManagedClassBuilder(image, "OrvaneEngine", "ExitGUIException")
        .Parent(mono_orvane_defaults().exceptionClass)
        .Sealed()
        .CppType<ExitGUIException>();
    // If corlib has no SystemException, KeyNotFoundException derives from the base exception class
    // instead.
    MonoClass* exception = mono_class_from_name(mono_get_corlib(), "System", "SystemException");
    ManagedClassBuilder(mono_get_corlib(), "System.Collections.Generic", "KeyNotFoundException")
        .Parent(exception != nullptr ? exception : mono_orvane_defaults().exceptionClass)
        .CppType<KeyNotFoundException>();
    ManagedClassBuilder(image, "OrvaneEngine", "GUITargetAttribute")
        .Parent(mono_orvane_class_for_cpp_type(typeid(System::Attribute)))
        .Sealed()
        .CppType<GUITargetAttribute>()
        .Method<&GUITargetAttribute::Construct0>(".ctor")
        .Method<&GUITargetAttribute::Construct1>(".ctor")
        .Method<&GUITargetAttribute::Construct2>(".ctor")
        .Method<&GUITargetAttribute::GetGUITargetAttrValue>("GetGUITargetAttrValue", kStatic);
}

// Resets the pass values and the layout; the state objects stay in their map.
void GUIUtility::ResetForTests()
{
    s_GUISkinMode = 0;
    s_GUIBegunInstanceID = 0;
    GUILayoutUtility::ResetForTests();
}
} // namespace OrvaneEngine
