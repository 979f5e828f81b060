/*
 * Gives each event its own heap copy of the command name, so copying, renaming, resetting or
 * destroying one event never touches another's string. Duplicating and freeing each go through a
 * single helper.
 */
#include "Runtime/Input/InputEvent.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>

namespace
{
char* DuplicateInputEventCommandName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(ORVANE_MALLOC(kMemInput, length + 1));
    // A failed allocation passes null on, and the event then has no command name. The length
    // copied includes the terminator.
    if (copy != nullptr)
        std::memcpy(copy, name, length + 1);
    return copy;
}
} // namespace

InputEvent::InputEvent(const InputEvent& other)
{
    CopyFieldsFrom(other);
    m_CommandString = DuplicateInputEventCommandName(other.m_CommandString);
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    char* name = DuplicateInputEventCommandName(other.m_CommandString);
    FreeCommandName();
    CopyFieldsFrom(other);
    m_CommandString = name;
    return *this;
}

InputEvent::~InputEvent()
{
    FreeCommandName();
}

void InputEvent::Init(int display)
{
    // The default constructor also comes through here; the member initialiser has already made the
    // pointer null, so nothing is freed then.
    FreeCommandName();
    type = kIgnore;
    mousePosition = Vector2f();
    delta = Vector2f();
    button = 0;
    modifiers = 0;
    pressure = 0.0f;
    clickCount = 0;
    character = 0;
    keycode = 0;
    displayIndex = display;
}

void InputEvent::SetCommandName(const char* name)
{
    // The copy comes first because name may be this event's own string, as returned by
    // GetCommandName, which the free would leave dangling.
    char* copy = DuplicateInputEventCommandName(name);
    FreeCommandName();
    m_CommandString = copy;
}

void InputEvent::CopyFieldsFrom(const InputEvent& other)
{
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keycode = other.keycode;
    displayIndex = other.displayIndex;
}

void InputEvent::FreeCommandName()
{
    if (m_CommandString != nullptr)
        ORVANE_FREE(kMemInput, m_CommandString);
    m_CommandString = nullptr;
}
