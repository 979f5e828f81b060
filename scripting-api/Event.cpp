/*
 * Wraps native input records for scripts and keeps two shared references, the current event and a
 * lazily created master event. Making an event current also hands a raw pointer to its record to
 * the GUI state of its display, and the destructor withdraws that pointer. Type queries go through
 * the same GUI state, and the key and mouse tests, hashing, equality and text build on that
 * filtered type rather than on the stored one. Key descriptions are resolved in a fixed order:
 * modifier prefixes, the special-name table, a single character, then the input key table.
 */
#include "scripting-api/Event.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/OrvaneString.h"
#include "scripting-api/Vector3.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_map>

namespace OrvaneEngine
{
namespace
{
// A counted reference, so the current event stays alive until another one replaces it.
ScriptRef<Event> s_CurrentEvent;
// Null until set_current(null) or Internal_MakeMasterEventCurrent first needs it; afterwards the
// same object is reused across displays.
ScriptRef<Event> s_MasterEvent;

// ---- key descriptions ----

enum class FunctionBit
{
    // Leaves the FunctionKey modifier alone; kAdd sets it and kClear removes it.
    kKeep,
    kAdd,
    kClear
};

// One special key: its spellings and what a press of it writes into the record.
struct KeyEntry
{
    // Spelled in lower case, because the text looked up is lowered first and the map compares
    // exactly.
    const char* names[2]; // a second spelling, or null
    int character;        // -1: unchanged
    int keyCode;
    FunctionBit functionBit;
};

// Key names follow the input key table where it names the key; the second spellings are ours.
constexpr int kUnchanged = -1;
// The brackets tell these keys from plain characters: "[5]" gives key code 261 with character '5',
// while "5" misses this table and gives 53 for both.
const std::array<KeyEntry, 46> kKeyEntries = {{
    {{"[0]", nullptr}, '0', 256, FunctionBit::kKeep},
    {{"[1]", nullptr}, '1', 257, FunctionBit::kKeep},
    {{"[2]", nullptr}, '2', 258, FunctionBit::kKeep},
    {{"[3]", nullptr}, '3', 259, FunctionBit::kKeep},
    {{"[4]", nullptr}, '4', 260, FunctionBit::kKeep},
    {{"[5]", nullptr}, '5', 261, FunctionBit::kKeep},
    {{"[6]", nullptr}, '6', 262, FunctionBit::kKeep},
    {{"[7]", nullptr}, '7', 263, FunctionBit::kKeep},
    {{"[8]", nullptr}, '8', 264, FunctionBit::kKeep},
    {{"[9]", nullptr}, '9', 265, FunctionBit::kKeep},
    {{"[.]", nullptr}, '.', 266, FunctionBit::kKeep},
    {{"[/]", nullptr}, '/', 267, FunctionBit::kKeep},
    {{"[-]", nullptr}, '-', 269, FunctionBit::kKeep},
    {{"[+]", nullptr}, '+', 270, FunctionBit::kKeep},
    {{"equals", "[=]"}, '=', 272, FunctionBit::kKeep},
    {{"enter", nullptr}, '\n', 271, FunctionBit::kKeep},
    {{"up", nullptr}, kUnchanged, 273, FunctionBit::kAdd},
    {{"down", nullptr}, kUnchanged, 274, FunctionBit::kAdd},
    {{"left", nullptr}, kUnchanged, 276, FunctionBit::kAdd},
    {{"right", nullptr}, kUnchanged, 275, FunctionBit::kAdd},
    {{"insert", nullptr}, kUnchanged, 277, FunctionBit::kAdd},
    {{"home", nullptr}, kUnchanged, 278, FunctionBit::kAdd},
    {{"end", nullptr}, kUnchanged, 279, FunctionBit::kAdd},
    {{"page down", "pgdown"}, kUnchanged, 281, FunctionBit::kAdd},
    {{"page up", "pgup"}, kUnchanged, 280, FunctionBit::kAdd},
    {{"backspace", nullptr}, kUnchanged, 8, FunctionBit::kAdd},
    {{"delete", nullptr}, kUnchanged, 127, FunctionBit::kAdd},
    {{"tab", nullptr}, kUnchanged, 9, FunctionBit::kKeep},
    {{"f1", nullptr}, kUnchanged, 282, FunctionBit::kAdd},
    {{"f2", nullptr}, kUnchanged, 283, FunctionBit::kAdd},
    {{"f3", nullptr}, kUnchanged, 284, FunctionBit::kAdd},
    {{"f4", nullptr}, kUnchanged, 285, FunctionBit::kAdd},
    {{"f5", nullptr}, kUnchanged, 286, FunctionBit::kAdd},
    {{"f6", nullptr}, kUnchanged, 287, FunctionBit::kAdd},
    {{"f7", nullptr}, kUnchanged, 288, FunctionBit::kAdd},
    {{"f8", nullptr}, kUnchanged, 289, FunctionBit::kAdd},
    {{"f9", nullptr}, kUnchanged, 290, FunctionBit::kAdd},
    {{"f10", nullptr}, kUnchanged, 291, FunctionBit::kAdd},
    {{"f11", nullptr}, kUnchanged, 292, FunctionBit::kAdd},
    {{"f12", nullptr}, kUnchanged, 293, FunctionBit::kAdd},
    {{"f13", nullptr}, kUnchanged, 294, FunctionBit::kAdd},
    {{"f14", nullptr}, kUnchanged, 295, FunctionBit::kAdd},
    {{"f15", nullptr}, kUnchanged, 296, FunctionBit::kAdd},
    {{"escape", nullptr}, kUnchanged, 27, FunctionBit::kKeep},
    {{"return", nullptr}, '\n', 13, FunctionBit::kClear},
    {{"space", nullptr}, ' ', 32, FunctionBit::kClear},
}};

// 49 names over the 46 entries; built on first use and kept for the process.
const std::unordered_map<std::string, const KeyEntry*>& EventKeyNameTable()
{
    // The values point into kKeyEntries, so that array has to outlive the map and keep its
    // elements in place.
    static const std::unordered_map<std::string, const KeyEntry*> s_Table = []
    {
        std::unordered_map<std::string, const KeyEntry*> table(49);
        for (const KeyEntry& entry : kKeyEntries)
            for (const char* name : entry.names)
                if (name != nullptr)
                    table.emplace(name, &entry);
        return table;
    }();
    return s_Table;
}

std::string LowerKeyName(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The key code whose name in the input key table is text, ignoring case; 0 for none.
int KeyCodeNamed(const std::string& lowered)
{
    if (lowered.empty())
        return 0;
    // Scans upwards, so the lowest code wins if two codes share a name.
    for (int code = 0; code < kKeyCodeCount; ++code)
        if (LowerKeyName(KeyToString(code)) == lowered)
            return code;
    return 0;
}

const char* EventTypeName(EventType type)
{
    // Indexed by the enum's value, so the order must match EventType: 4 is KeyDown, 16 is
    // ContextClick.
    static const char* const kNames[] = {"MouseDown",   "MouseUp",     "MouseMove", "MouseDrag",       "KeyDown",
                                         "KeyUp",       "ScrollWheel", "Repaint",   "Layout",          "DragUpdated",
                                         "DragPerform", "Ignore",      "Used",      "ValidateCommand", "ExecuteCommand",
                                         "DragExited",  "ContextClick"};
    const int index = static_cast<int>(type);
    // The type is a plain int in the native record, so a value outside the enum can arrive here.
    return index >= 0 && index < int(std::size(kNames)) ? kNames[index] : "Unknown";
}

void HandToGUIState(Event& event)
{
    // The display index picks the GUI state, so it must be set on the event before this call.
    GetSpecificGUIState(event.get_displayIndex()).Internal_SetManagedEvent(&event.Record());
}
} // namespace

// ---- construction ----

Event::Event() : Event(0) {}

Event::Event(int displayIndex) : m_Record(std::make_unique<InputEvent>())
{
    m_Record->Init(displayIndex);
}

// Copying an event that has no record raises the error of Record().
Event::Event(const Event& other) : MonoObject(other), m_Record(std::make_unique<InputEvent>(other.Record())) {}

Event::Event(const InputEvent& native) : m_Record(std::make_unique<InputEvent>(native)) {}

Event::Event(std::unique_ptr<InputEvent> record) : m_Record(std::move(record)) {}

Event::~Event()
{
    // A GUI state must never read a freed record.
    if (m_Record != nullptr)
        ForgetManagedGUIEvent(m_Record.get());
}

ScriptRef<Event> Event::Copy(const Event* other)
{
    // The copy constructor takes a reference, so null has to be caught before the dereference
    // below.
    if (other == nullptr)
        throw System::ArgumentException("Event: cannot copy a null event.");
    return ScriptRef<Event>(new Event(*other));
}

ScriptRef<Event> Event::Adopt(std::unique_ptr<InputEvent> record)
{
    return ScriptRef<Event>(new Event(std::move(record)));
}

InputEvent& Event::Record() const
{
    // Only an event adopted from an empty pointer has no record; the other constructors allocate
    // one.
    if (m_Record == nullptr)
        throw System::NullReferenceException("GetRef");
    return *m_Record;
}

// ---- record properties ----

Vector2 Event::get_mousePosition() const
{
    const Vector2f& p = Record().mousePosition;
    return Vector2(p.x, p.y);
}

void Event::set_mousePosition(const Vector2& value)
{
    Record().mousePosition = Vector2f(value.x, value.y);
}

Vector2 Event::get_delta() const
{
    const Vector2f& d = Record().delta;
    return Vector2(d.x, d.y);
}

void Event::set_delta(const Vector2& value)
{
    Record().delta = Vector2f(value.x, value.y);
}

std::string Event::get_commandName() const
{
    const char* name = Record().GetCommandName();
    // A std::string cannot be built from a null pointer, so a missing command name reads as empty
    // text.
    return name != nullptr ? std::string(name) : std::string();
}

EventType Event::get_type() const
{
    const InputEvent& record = Record();
    // Depends on the display's GUI state as well as on the record, so it can differ from
    // get_rawType and change while the record stays the same.
    return static_cast<EventType>(IMGUI::GetEventType(GetSpecificGUIState(record.displayIndex), record));
}

EventType Event::GetTypeForControl(int controlID) const
{
    const InputEvent& record = Record();
    return static_cast<EventType>(
        IMGUI::GetEventTypeForControl(GetSpecificGUIState(record.displayIndex), record, controlID));
}

void Event::SetModifier(int bit, bool value)
{
    InputEvent& record = Record();
    // With Shift and Alt set (5), clearing Alt gives 5 & ~4 = 1; the other bits are kept.
    record.modifiers = value ? (record.modifiers | bit) : (record.modifiers & ~bit);
}

bool Event::get_isKey() const
{
    const EventType type = get_type();
    return type == EventType::KeyDown || type == EventType::KeyUp;
}

bool Event::get_isMouse() const
{
    const int type = static_cast<int>(get_type());
    // The range is MouseDown to MouseDrag; ScrollWheel (6), the drag-and-drop types and
    // ContextClick (16) do not count as mouse events.
    return type >= 0 && type <= 3;
}

Ray Event::get_mouseRay() const
{
    return Ray(Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
}

// ---- shared state ----

Event* Event::get_current()
{
    // A borrowed pointer, null until an event has been made current.
    return s_CurrentEvent.Get();
}

void Event::set_current(Event* value)
{
    if (value == nullptr)
    {
        if (s_MasterEvent == nullptr)
            s_MasterEvent = ScriptRef<Event>(new Event(0));
        value = s_MasterEvent.Get();
    }
    // The new reference is taken before the old one is released, so setting the event that is
    // already current does not free it.
    s_CurrentEvent = ScriptRef<Event>(value);
    HandToGUIState(*value);
}

void Event::Internal_MakeMasterEventCurrent(int displayIndex)
{
    if (s_MasterEvent == nullptr)
        s_MasterEvent = ScriptRef<Event>(new Event(displayIndex));
    // Must come before HandToGUIState, which chooses the GUI state by this index; a reused master
    // event may still carry another display's.
    s_MasterEvent->set_displayIndex(displayIndex);
    s_CurrentEvent = s_MasterEvent;
    HandToGUIState(*s_MasterEvent);
}

bool Event::PopEvent(Event& outEvent)
{
    GUIEventManager* manager = GetGUIEventManagerPtr();
    // The record is written in place, so outEvent remains the same script object.
    return manager != nullptr && manager->PopEvent(outEvent.Record());
}

int Event::GetEventCount()
{
    GUIEventManager* manager = GetGUIEventManagerPtr();
    return manager != nullptr ? manager->GetEventCount() : 0;
}

ScriptRef<Event> Event::KeyboardEvent(const std::string& key)
{
    ScriptRef<Event> event(new Event(0));
    InputEvent& record = event->Record();
    record.type = static_cast<int>(EventType::KeyDown);
    // An empty description yields a KeyDown without a key and is not reported as an error.
    if (key.empty())
        return event;
    size_t at = 0;
    // Prefixes may come in any order and repeat, because their bits are or-ed: "^#a" gives Control
    // | Shift = 3. The first other character ends them, so a prefix sign cannot itself be the key.
    for (; at < key.size(); ++at)
    {
        const char c = key[at];
        if (c == '#')
            record.modifiers |= Shift;
        else if (c == '%')
            record.modifiers |= Command;
        else if (c == '&')
            record.modifiers |= Alt;
        else if (c == '^')
            record.modifiers |= Control;
        else
            break;
    }
    // A capital adds no Shift: "A" and "a" give the same press. After prefixes alone, as in "#",
    // substr at the end is valid and returns empty text.
    const std::string rest = LowerKeyName(key.substr(at));
    const auto& table = EventKeyNameTable();
    if (auto found = table.find(rest); found != table.end())
    {
        const KeyEntry& entry = *found->second;
        // For "^home" the prefix gives modifiers 2, the entry leaves the character alone and sets
        // key code 278, and kAdd makes the modifiers 2 | 64 = 66.
        if (entry.character != kUnchanged)
            record.character = static_cast<uint16_t>(entry.character);
        record.keycode = static_cast<uint16_t>(entry.keyCode);
        if (entry.functionBit == FunctionBit::kAdd)
            record.modifiers |= FunctionKey;
        else if (entry.functionBit == FunctionBit::kClear)
            record.modifiers &= ~FunctionKey;
        return event;
    }
    if (rest.size() == 1)
    {
        // Going through unsigned char keeps a byte above 127 from being sign-extended into a large
        // 16-bit value.
        record.character = static_cast<uint16_t>(static_cast<unsigned char>(rest[0]));
        record.keycode = record.character;
        // With a modifier the press carries no text: "a" gives character and key code 97, "#a"
        // gives key code 97 and character 0. Table entries return earlier and keep their
        // character, so "#space" still has ' '.
        if (record.modifiers != 0)
            record.character = 0;
        return event;
    }
    const int code = KeyCodeNamed(rest);
    // Empty text after the prefixes ends here too. The event is still returned, with key code 0,
    // so callers never get null.
    if (code == 0)
        ErrorString(("Event.KeyboardEvent: \"" + key.substr(at) + "\" names no key.").c_str());
    record.keycode = static_cast<uint16_t>(code);
    return event;
}

// ---- identity ----

int Event::GetHashCode() const
{
    // The value for events that are neither key nor mouse; without modifiers they hash to 37.
    int hash = 1;
    if (get_isKey())
        hash = static_cast<int>(static_cast<uint16_t>(get_keyCode()));
    if (get_isMouse())
        hash = get_mousePosition().GetHashCode();
    // Unsigned arithmetic lets the product wrap, where signed overflow would be undefined. Key
    // code 97 with Control gives 97 * 37 = 3589, and 3589 | 2 = 3591.
    const uint32_t scaled = static_cast<uint32_t>(hash) * 37u;
    return static_cast<int>(scaled | static_cast<uint32_t>(get_modifiers()));
}

bool Event::Equals(const MonoObject* other) const
{
    if (other == nullptr)
        return false;
    if (other == this)
        return true;
    // The exact run-time type must match, which also makes the static_cast below valid.
    if (typeid(*other) != typeid(*this))
        return false;
    const auto& event = static_cast<const Event&>(*other);
    // Compares the types as each event's own display filters them, not the stored ones.
    if (get_type() != event.get_type())
        return false;
    // Caps lock is masked out, so a key binding matches whether or not it is on.
    if ((get_modifiers() & ~CapsLock) != (event.get_modifiers() & ~CapsLock))
        return false;
    if (get_isKey())
        return get_keyCode() == event.get_keyCode();
    if (get_isMouse())
        return get_mousePosition() == event.get_mousePosition();
    // Other types, such as Layout or Repaint, equal only themselves through the identity test
    // above.
    return false;
}

std::string Event::ToString() const
{
    const EventType type = get_type();
    if (get_isKey())
    {
        // The character is printed as a number, so control characters stay readable:
        // "Event:KeyDown Character:97 Modifiers:0 KeyCode:97".
        if (get_character() != 0)
            return std::string("Event:") + EventTypeName(type) + " Character:" + std::to_string(int(get_character())) +
                   " Modifiers:" + std::to_string(get_modifiers()) + " KeyCode:" + std::to_string(get_keyCode());
        return OrvaneString::Format("Event:{0}   Modifiers: {1}   KeyCode: {2}", std::string(EventTypeName(type)),
                                    get_modifiers(), get_keyCode());
    }
    if (get_isMouse())
        return OrvaneString::Format("Event: {0}   Position: {1} Modifiers: {2}", std::string(EventTypeName(type)),
                                    get_mousePosition().ToString(), get_modifiers());
    if (type == EventType::ValidateCommand || type == EventType::ExecuteCommand)
        return OrvaneString::Format("Event: {0}  \"{1}\"", std::string(EventTypeName(type)), get_commandName());
    return std::string(EventTypeName(type));
}

// ---- registration ----

void Event::Register()
{
    // Use is bound without kStatic because it changes the record of one instance.
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    constexpr uint32_t kStatic = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC;
    ManagedClassBuilder(image, "OrvaneEngine", "Event")
        .Parent(mono_orvane_defaults().objectClass)
        .Sealed()
        .CppType<Event>()
        .Method<&Event::Internal_MakeMasterEventCurrent>("Internal_MakeMasterEventCurrent", kStatic)
        .Method<&Event::GetEventCount>("GetEventCount", kStatic)
        .Method<&Event::Use>("Use");
}

void Event::ResetForTests()
{
    // Dropping the last reference runs the destructor, which also withdraws the record from the
    // GUI state.
    s_CurrentEvent = nullptr;
    s_MasterEvent = nullptr;
}
} // namespace OrvaneEngine
