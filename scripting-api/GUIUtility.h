#pragma once
// GUIUtility: control ids, the hot and keyboard controls, per-control state objects, leaving
// GUI code early, GUI-screen conversions, and the two calls the engine makes around every
// script's OnGUI (BeginGUI, EndGUI or EndGUIFromException). GUITargetAttribute says which
// displays a behaviour's OnGUI draws on.
#include "Platform/ManagedRuntime/Corlib.h"
#include "scripting-api/Rect.h"
#include "scripting-api/Vector2.h"

#include <initializer_list>
#include <map>
#include <string>
#include <typeinfo>

namespace OrvaneEngine
{
class GUIContent;
class GUISkin;

enum class FocusType : int
{
    Native = 0,
    Keyboard = 1,
    Passive = 2,
};

// Thrown by GUIUtility.ExitGUI: OnGUI stops at once and the engine treats it as a normal end.
struct ExitGUIException final : System::Exception
{
    ORVANE_SCRIPT_EXCEPTION(ExitGUIException, System::Exception)
};

struct KeyNotFoundException : System::SystemException
{
    ORVANE_SCRIPT_EXCEPTION(KeyNotFoundException, System::SystemException)
};

// State objects keyed by control id, kept for the life of the process: stable ids reuse their
// entry, so the map grows only with fresh ids.
class GUIStateObjects
{
public:
    // The object under id when it is exactly a T; otherwise a new T replaces whatever was there.
    template<class T>
    static T* GetStateObject(int controlID)
    {
        MonoObject* stored = Find(controlID);
        if (stored != nullptr && typeid(*stored) == typeid(T))
            return static_cast<T*>(stored);
        ScriptRef<T> created(new T());
        Store(controlID, created.Get());
        return created.Get();
    }
    // The object under id when it is a T or derives from it, else null; an id never given an
    // object is a key-not-found error.
    template<class T>
    static T* QueryStateObject(int controlID)
    {
        if (!Contains(controlID))
            throw KeyNotFoundException("GUIStateObjects: no state object for control " + std::to_string(controlID));
        return dynamic_cast<T*>(Find(controlID));
    }
    // The forms a script calls with a class object: exact class for the get, the class or one
    // derived from it for the query. A class without a parameterless constructor (abstract,
    // an interface, no factory) gets nothing stored and answers null with an error line.
    static MonoObject* GetStateObject(MonoClass* type, int controlID);
    static MonoObject* QueryStateObject(MonoClass* type, int controlID);
    static size_t GetCountForTests();

private:
    static MonoObject* Find(int controlID);
    static bool Contains(int controlID);
    static void Store(int controlID, MonoObject* object);
};

// Which displays a behaviour's OnGUI draws on: bit n for display n.
class GUITargetAttribute : public System::Attribute
{
public:
    GUITargetAttribute() : m_DisplayMask(-1) {}
    explicit GUITargetAttribute(int displayIndex) : m_DisplayMask(Bit(displayIndex)) {}
    GUITargetAttribute(int displayIndex, int displayIndex1) : m_DisplayMask(Bit(displayIndex) | Bit(displayIndex1)) {}
    GUITargetAttribute(int displayIndex, int displayIndex1, std::initializer_list<int> displayIndexList);

    int get_displayMask() const { return m_DisplayMask; }
    // The constructors as attribute declarations call them.
    void Construct0() { m_DisplayMask = -1; }
    void Construct1(int displayIndex) { m_DisplayMask = Bit(displayIndex); }
    void Construct2(int displayIndex, int displayIndex1) { m_DisplayMask = Bit(displayIndex) | Bit(displayIndex1); }
    // The mask of the first GUITargetAttribute on the class's instance method of that name;
    // -1 without the method or the attribute.
    static int GetGUITargetAttrValue(MonoObject* type, MonoString* methodName);

private:
    static int Bit(int displayIndex) { return static_cast<int>(1u << (static_cast<unsigned>(displayIndex) & 31u)); }

    int m_DisplayMask;
};

class GUIUtility
{
public:
    GUIUtility() = delete;

    // ---- control ids ----
    static int GetControlID(int hint, FocusType focus);
    static int GetControlID(FocusType focus) { return GetControlID(0, focus); }
    static int GetControlID(const GUIContent* contents, FocusType focus);
    static int GetControlID(int hint, FocusType focus, const Rect& position);
    static int GetControlID(FocusType focus, const Rect& position) { return GetControlID(0, focus, position); }
    static int GetControlID(const GUIContent* contents, FocusType focus, const Rect& position);
    // Never equal to any other control id of the process.
    static int GetPermanentControlID();

    // ---- focus and ownership ----
    static int get_hotControl();
    static void set_hotControl(int value);
    static int get_keyboardControl();
    static void set_keyboardControl(int value);
    static bool get_mouseUsed();
    static void set_mouseUsed(bool value);
    static bool get_hasModalWindow();
    static void SetDidGUIWindowsEatLastEvent(bool value);
    static bool get_textFieldInput();
    static void set_textFieldInput(bool value);
    static std::string get_systemCopyBuffer();
    static void set_systemCopyBuffer(const std::string& value);
    static float get_pixelsPerPoint();

    // ---- state objects ----
    template<class T>
    static T* GetStateObject(int controlID)
    {
        return GUIStateObjects::GetStateObject<T>(controlID);
    }
    template<class T>
    static T* QueryStateObject(int controlID)
    {
        return GUIStateObjects::QueryStateObject<T>(controlID);
    }
    static MonoObject* GetStateObject(MonoClass* type, int controlID)
    {
        return GUIStateObjects::GetStateObject(type, controlID);
    }
    static MonoObject* QueryStateObject(MonoClass* type, int controlID)
    {
        return GUIStateObjects::QueryStateObject(type, controlID);
    }

    // ---- leaving GUI code ----
    [[noreturn]] static void ExitGUI();
    // An argument error outside a script's OnGUI.
    static void CheckOnGUI();

    // ---- skins ----
    static GUISkin* GetDefaultSkin();
    static GUISkin* GetBuiltinSkin(int skin);

    // ---- coordinates ----
    static Vector2 GUIToScreenPoint(const Vector2& guiPoint);
    static Vector2 ScreenToGUIPoint(const Vector2& screenPoint);
    static Rect GUIToScreenRect(const Rect& guiRect);
    static Rect ScreenToGUIRect(const Rect& screenRect);
    static void RotateAroundPivot(float angle, const Vector2& pivotPoint);
    static void ScaleAroundPivot(const Vector2& scale, const Vector2& pivotPoint);

    // ---- the engine's calls around OnGUI ----
    static void BeginGUI(int skinMode, int instanceID, int useGUILayout);
    static void EndGUI(int layoutType);
    static bool EndGUIFromException(MonoObject* exception);

    static void Register();
    static void ResetForTests();
};
} // namespace OrvaneEngine
