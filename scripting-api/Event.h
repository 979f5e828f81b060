#pragma once
// Event: the script face of one immediate-mode GUI event. Each event owns a native input
// record; the dispatcher fills the one master event's record before every delivered event,
// and controls read it through Event.current. KeyboardEvent turns a key description ("#a",
// "^home", "f5") into a key press, for key-binding tables.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Runtime/Input/InputEvent.h"
#include "scripting-api/Ray.h"
#include "scripting-api/Vector2.h"

#include <memory>
#include <string>

namespace OrvaneEngine
{
enum class EventType : int
{
    MouseDown = 0,
    MouseUp = 1,
    MouseMove = 2,
    MouseDrag = 3,
    KeyDown = 4,
    KeyUp = 5,
    ScrollWheel = 6,
    Repaint = 7,
    Layout = 8,
    DragUpdated = 9,
    DragPerform = 10,
    Ignore = 11,
    Used = 12,
    ValidateCommand = 13,
    ExecuteCommand = 14,
    DragExited = 15,
    ContextClick = 16,
};

// Modifier bits of Event.modifiers.
enum EventModifiers : int
{
    None = 0,
    Shift = 1,
    Control = 2,
    Alt = 4,
    Command = 8,
    Numeric = 16,
    CapsLock = 32,
    FunctionKey = 64,
};

class Event : public MonoObject
{
public:
    // A fresh record (type ignore) on display 0 or the given display.
    Event();
    explicit Event(int displayIndex);
    // A copy of other's record, command name duplicated.
    Event(const Event& other);
    // A copy of a native record (the widgets' reused processing event).
    explicit Event(const InputEvent& native);
    Event& operator=(const Event&) = delete;
    ~Event() override;

    // The copy constructor of scripts: a null other is an argument error.
    static ScriptRef<Event> Copy(const Event* other);
    // Takes over the record and frees it with the event.
    static ScriptRef<Event> Adopt(std::unique_ptr<InputEvent> record);

    // ---- the record ----
    Vector2 get_mousePosition() const;
    void set_mousePosition(const Vector2& value);
    Vector2 get_delta() const;
    void set_delta(const Vector2& value);
    int get_button() const { return Record().button; }
    void set_button(int value) { Record().button = value; }
    int get_modifiers() const { return Record().modifiers; }
    void set_modifiers(int value) { Record().modifiers = value; }
    float get_pressure() const { return Record().pressure; }
    void set_pressure(float value) { Record().pressure = value; }
    int get_clickCount() const { return Record().clickCount; }
    void set_clickCount(int value) { Record().clickCount = value; }
    // One UTF-16 unit; 0 for a key without a character.
    char16_t get_character() const { return static_cast<char16_t>(Record().character); }
    void set_character(char16_t value) { Record().character = value; }
    // The key code as the key names number them (Return 13, Left arrow 276, ...).
    int get_keyCode() const { return Record().keycode; }
    void set_keyCode(int value) { Record().keycode = static_cast<uint16_t>(value); }
    int get_displayIndex() const { return Record().displayIndex; }
    void set_displayIndex(int value) { Record().displayIndex = value; }
    std::string get_commandName() const;
    void set_commandName(const std::string& value) { Record().SetCommandName(value.c_str()); }
    EventType get_rawType() const { return static_cast<EventType>(Record().type); }

    // As the record's display filters it (a disabled GUI sees no input, presses outside the
    // clip area read as ignore).
    EventType get_type() const;
    void set_type(EventType value) { Record().type = static_cast<int>(value); }
    EventType GetTypeForControl(int controlID) const;
    void Use() { Record().type = InputEvent::kUsed; }

    bool get_shift() const { return HasModifier(Shift); }
    void set_shift(bool value) { SetModifier(Shift, value); }
    bool get_control() const { return HasModifier(Control); }
    void set_control(bool value) { SetModifier(Control, value); }
    bool get_alt() const { return HasModifier(Alt); }
    void set_alt(bool value) { SetModifier(Alt, value); }
    bool get_command() const { return HasModifier(Command); }
    void set_command(bool value) { SetModifier(Command, value); }
    bool get_numeric() const { return HasModifier(Numeric); }
    void set_numeric(bool value) { SetModifier(Numeric, value); }
    bool get_capsLock() const { return HasModifier(CapsLock); }
    void set_capsLock(bool value) { SetModifier(CapsLock, value); }
    bool get_functionKey() const { return HasModifier(FunctionKey); }

    bool get_isKey() const;
    bool get_isMouse() const;
    // Pointer rays mean nothing to the GUI: always the up ray, and assignments are ignored.
    Ray get_mouseRay() const;
    void set_mouseRay(const Ray&) {}

    // ---- shared state ----
    static Event* get_current();
    // Null falls back to the master event; the display's GUI then reads this event's record.
    static void set_current(Event* value);
    static void Internal_MakeMasterEventCurrent(int displayIndex);
    // False (and outEvent unchanged) when nothing is queued.
    static bool PopEvent(Event& outEvent);
    static int GetEventCount();
    static ScriptRef<Event> KeyboardEvent(const std::string& key);

    int GetHashCode() const;
    bool Equals(const MonoObject* other) const;
    std::string ToString() const;

    // The record; an event without one raises the null-reference error "GetRef".
    InputEvent& Record() const;
    const InputEvent& Native() const { return Record(); }

    static void Register();
    // The current and master events are forgotten.
    static void ResetForTests();

private:
    explicit Event(std::unique_ptr<InputEvent> record);
    bool HasModifier(int bit) const { return (Record().modifiers & bit) != 0; }
    void SetModifier(int bit, bool value);

    std::unique_ptr<InputEvent> m_Record;
};
} // namespace OrvaneEngine
