#pragma once
// InputEvent: one user-interface event (a mouse or touch press, release, move or drag, a
// key, a command). An event owns its command name; copies duplicate it.
#include "Runtime/Math/Vector2.h"

#include <cstdint>

class InputEvent
{
public:
    enum Type : int
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kIgnore = 11, // the empty event: never queued
        kUsed = 12,   // the GUI has consumed it
        kNeverQueued = 16,
    };

    InputEvent() { Init(0); }
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // Every field 0 or none, type empty, on the given display.
    void Init(int displayIndex);
    // Copies name (null: none).
    void SetCommandName(const char* name);
    const char* GetCommandName() const { return m_CommandString; }

    int type = kIgnore;
    Vector2f mousePosition;
    Vector2f delta;
    int button = 0;
    int modifiers = 0;
    float pressure = 0.0f;
    int clickCount = 0;
    uint16_t character = 0;
    uint16_t keycode = 0;
    int displayIndex = 0;

private:
    void CopyFieldsFrom(const InputEvent& other);
    void FreeCommandName();

    char* m_CommandString = nullptr;
};
