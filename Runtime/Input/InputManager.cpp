/*
 * Keeps key state as three bit sets (held, pressed this frame, released this frame) beside the
 * joystick, mouse and text state, and answers queries from them. SetKeyState turns changes into
 * press and release bits, ProcessInput merges the joysticks and then updates the axes, and
 * InputEndFrame drops the per-frame bits, so queries about a frame belong before that call. Button
 * queries read the key bits directly and can match through any axis sharing the name, while axis
 * queries read the values the axes hold.
 */
#include "Runtime/Input/InputManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/FNVHash.h"

#include <cmath>

ORVANE_IMPLEMENT_OBJECT(InputManager, false)

InputManager::InputManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    MakeDefault();
}

void InputManager::InitializeClass()
{
    // Until the map exists StringToKey answers 0 for every name, so anything that resolves key
    // names needs this to have run.
    SetupKeyNameMapping();
}

void InputManager::CleanupClass()
{
    CleanupKeyNameMapping();
}

void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    ResetInputAxes();
}

void InputManager::Reset()
{
    Super::Reset();
    // MakeDefault only appends, so the old list has to go first or the default axes would be added
    // to it.
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefault();
}

void InputManager::MakeDefault()
{
    // The returned reference lasts until the next add, which may reallocate the vector; each axis
    // is therefore configured before another is added.
    auto add = [this](const char* name) -> InputAxis&
    {
        m_Axes.emplace_back(name);
        return m_Axes.back();
    };
    add("Horizontal").MakeAnalogKey("right", "left", "d", "a");
    add("Vertical").MakeAnalogKey("up", "down", "w", "s");
    add("Fire1").MakeButton("left ctrl", "mouse 0");
    add("Fire2").MakeButton("left alt", "mouse 1");
    add("Fire3").MakeButton("left shift", "mouse 2");
    add("Jump").MakeButton("space", "");
    add("Mouse X").MakeMouse(0);
    add("Mouse Y").MakeMouse(1);
    add("Mouse ScrollWheel").MakeMouse(2);
    add("Horizontal").MakeJoystick(0);
    InputAxis& vertical = add("Vertical");
    vertical.MakeJoystick(1);
    vertical.SetInvert(true);
    add("Fire1").MakeButton("joystick button 0", "");
    add("Fire2").MakeButton("joystick button 1", "");
    add("Fire3").MakeButton("joystick button 2", "");
    add("Jump").MakeButton("joystick button 3", "");
    AddGUIAxes(m_Axes);
}

void InputManager::AddGUIAxes(Axes& axes)
{
    axes.emplace_back("Submit");
    axes.back().MakeButton("return", "joystick button 0");
    axes.emplace_back("Submit");
    axes.back().MakeButton("enter", "space");
    axes.emplace_back("Cancel");
    axes.back().MakeButton("escape", "joystick button 1");
}

bool InputManager::TestBit(const KeyBits& bits, int key)
{
    // Code 0 stands for "no key": never held.
    if (key <= 0 || key >= kKeyCodeCount)
        return false;
    // Key 323 is bit 3 of word 10, since 323 = 10 * 32 + 3.
    return (bits[static_cast<size_t>(key) / 32] >> (key % 32)) & 1u;
}

void InputManager::SetKeyState(int key, bool down)
{
    if (key <= 0 || key >= kKeyCodeCount)
        return;
    const size_t word = static_cast<size_t>(key) / 32;
    const uint32_t bit = 1u << (key % 32);
    // Press and release bits are set only on a change of state, so a repeated down for a held key
    // gives no second press. A press and release within one frame leaves the key unheld with both
    // bits set.
    const bool wasHeld = (m_CurrentKeyState[word] & bit) != 0;
    if (down)
    {
        if (!wasHeld)
            m_ThisFrameKeyDown[word] |= bit;
        m_CurrentKeyState[word] |= bit;
    }
    else
    {
        if (wasHeld)
            m_ThisFrameKeyUp[word] |= bit;
        m_CurrentKeyState[word] &= ~bit;
    }
}

void InputManager::SetJoystickPosition(int joystick, int axis, float value)
{
    if (joystick < 0 || joystick >= kJoystickCount || axis < 0 || axis >= kJoystickAxisCount)
        return;
    m_JoystickPos[joystick][axis] = value;
}

float InputManager::GetJoystickPosition(int joystick, int axis) const
{
    if (joystick < 0 || joystick >= kJoystickCount || axis < 0 || axis >= kJoystickAxisCount)
        return 0.0f;
    return m_JoystickPos[joystick][axis];
}

void InputManager::ProcessInput()
{
    // Joystick 0 holds, per axis, the value of largest magnitude over all joysticks; the
    // first joystick wins ties.
    for (float& value : m_JoystickPos[0])
        value = 0.0f;
    // With joystick 1 at 0.5 and joystick 2 at -0.8 on an axis, slot 0 ends at -0.8: magnitudes
    // are compared but the signed value is kept. Slot 0 was cleared above, so a value written
    // there directly does not survive. The merge precedes the axis updates so that they can read
    // this frame's combined positions.
    for (int joystick = 1; joystick < kJoystickCount; ++joystick)
    {
        for (int axis = 0; axis < kJoystickAxisCount; ++axis)
        {
            const float value = m_JoystickPos[joystick][axis];
            if (std::fabs(value) > std::fabs(m_JoystickPos[0][axis]))
                m_JoystickPos[0][axis] = value;
        }
    }
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, dt);
}

void InputManager::InputEndFrame()
{
    // m_CurrentKeyState stays, so a key held across frames remains held without another event; the
    // mouse position and composition text also persist.
    m_ThisFrameKeyDown.fill(0);
    m_ThisFrameKeyUp.fill(0);
    m_MouseDelta = Vector4f();
    m_InputString.clear();
}

void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
        axis.ResetValue();
    // A key still physically down reads as up from here until the next SetKeyState with down set,
    // which then counts as a new press.
    m_CurrentKeyState.fill(0);
    m_ThisFrameKeyDown.fill(0);
    m_ThisFrameKeyUp.fill(0);
    for (auto& joystick : m_JoystickPos)
        for (float& value : joystick)
            value = 0.0f;
    m_MouseDelta = Vector4f();
}

bool InputManager::AnyAxisKeyIn(const InputAxis& axis, const KeyBits& bits)
{
    // A slot without a key holds code 0, which TestBit rejects, so an axis with no keys matches
    // nothing.
    return TestBit(bits, axis.GetPositiveKey()) || TestBit(bits, axis.GetNegativeKey()) ||
           TestBit(bits, axis.GetAltPositiveKey()) || TestBit(bits, axis.GetAltNegativeKey());
}

bool InputManager::AnyAxisOfNameHasKeyIn(const std::string& name, const KeyBits& bits, bool orHeld) const
{
    const uint32_t hash = FNVHash(name.c_str());
    for (const InputAxis& axis : m_Axes)
    {
        if (!axis.HasName(name, hash))
            continue;
        if (AnyAxisKeyIn(axis, bits) || (orHeld && AnyAxisKeyIn(axis, m_CurrentKeyState)))
            return true;
    }
    return false;
}

bool InputManager::GetButton(const std::string& name) const
{
    return AnyAxisOfNameHasKeyIn(name, m_ThisFrameKeyDown, true);
}

bool InputManager::GetButtonDown(const std::string& name) const
{
    return AnyAxisOfNameHasKeyIn(name, m_ThisFrameKeyDown, false);
}

bool InputManager::GetButtonUp(const std::string& name) const
{
    // The release of any one key counts: with "left ctrl" released while "mouse 0" stays held, the
    // default "Fire1" reports up and still reads as held in GetButton.
    return AnyAxisOfNameHasKeyIn(name, m_ThisFrameKeyUp, false);
}

template<class GetValue>
float InputManager::LargestAxisValue(const std::string& name, GetValue get) const
{
    const uint32_t hash = FNVHash(name.c_str());
    float best = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        if (!axis.HasName(name, hash))
            continue;
        const float value = get(axis);
        // For values 0.4 and -0.9 the result is -0.9. Starting from 0 means a name with no axis
        // gives 0.
        if (std::fabs(value) > std::fabs(best))
            best = value;
    }
    return best;
}

float InputManager::GetAxis(const std::string& name) const
{
    return LargestAxisValue(name, [](const InputAxis& axis) { return axis.GetValue(); });
}

float InputManager::GetAxisRaw(const std::string& name) const
{
    return LargestAxisValue(name, [](const InputAxis& axis) { return axis.GetValueRaw(); });
}

bool InputManager::GetAnyKey() const
{
    for (size_t i = 0; i < m_CurrentKeyState.size(); ++i)
    {
        if ((m_CurrentKeyState[i] | m_ThisFrameKeyDown[i]) != 0)
            return true;
    }
    return false;
}

bool InputManager::GetAnyKeyThisFrame() const
{
    for (uint32_t word : m_ThisFrameKeyDown)
    {
        if (word != 0)
            return true;
    }
    return false;
}

InputManager& GetInputManager()
{
    return static_cast<InputManager&>(GetManagerFromContext(ManagerContext::kInputManager));
}

InputManager* GetInputManagerPtr()
{
    return dynamic_object_cast<InputManager>(GetManagerPtrFromContext(ManagerContext::kInputManager));
}

void RegisterClass_InputManager()
{
    RegisterInitializeClassCallback(InputManager::kClassID, &InputManager::RegisterClass,
                                    &InputManager::InitializeClass, nullptr, &InputManager::CleanupClass);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Version 2 marks lists stored with the interface axes already part of the defaults. Older
    // data has them appended once the list has been read, so they follow the stored axes; reading
    // version 2 data appends none, which avoids duplicates.
    transfer.SetVersion(2);
    transfer.Transfer(m_Axes, "m_Axes", kSimpleEditorMask);
    // Settings from before the interface axes existed gain them.
    if (TransferFunction::IsReading() && transfer.IsVersionSmallerOrEqual(1))
        AddGUIAxes(m_Axes);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(InputManager)
