#pragma once
// Event: the script face of one queued user-interface event. PopEvent takes the oldest event of
// the frame's queue into a reused record, so a widget that reads keys drains what the platform
// queued since the last frame. Only what key handling reads is here.
#include "Runtime/Input/InputEvent.h"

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
};

// Modifier bits as the event layer sets them.
enum EventModifiers : int
{
    None = 0,
    Shift = 1,
    Control = 2,
    Alt = 4,
    Command = 8,
};

class Event
{
public:
    Event() = default;
    explicit Event(const InputEvent& native) : m_Native(native) {}

    // False (and outEvent unchanged) when nothing is queued.
    static bool PopEvent(Event& outEvent);

    EventType get_rawType() const { return static_cast<EventType>(m_Native.type); }
    EventType get_type() const { return get_rawType(); }
    void set_type(EventType value) { m_Native.type = static_cast<int>(value); }
    // The key code as the key names number them (Return 13, Left arrow 276, ...).
    int get_keyCode() const { return m_Native.keycode; }
    void set_keyCode(int value) { m_Native.keycode = static_cast<uint16_t>(value); }
    int get_modifiers() const { return m_Native.modifiers; }
    void set_modifiers(int value) { m_Native.modifiers = value; }
    // One UTF-16 unit; 0 for a key without a character.
    char16_t get_character() const { return static_cast<char16_t>(m_Native.character); }
    void set_character(char16_t value) { m_Native.character = value; }
    std::string get_commandName() const;
    void set_commandName(const std::string& value) { m_Native.SetCommandName(value.c_str()); }
    void Use() { m_Native.type = InputEvent::kUsed; }

    const InputEvent& Native() const { return m_Native; }

private:
    InputEvent m_Native;
};
} // namespace OrvaneEngine
