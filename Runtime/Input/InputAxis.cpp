/*
 * Turns a joystick position, a mouse movement or a pair of keys into an axis value, together with
 * a raw value. The Make functions set an axis up for one kind of source, and Update then
 * recomputes it from the input manager, passing key axes on to UpdateKeys. Key axes build on the
 * m_Value of the previous call, so Update must run once per frame with that frame's dt. Transfer
 * stores the settings, with keys as names.
 */
#include "Runtime/Input/InputAxis.h"

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Utilities/FNVHash.h"

// Sets name and hash together; assigning m_Name alone would leave the hash stale.
void InputAxis::SetName(const std::string& name)
{
    m_Name = name;
    m_NameHash = FNVHash(m_Name.c_str());
}

void InputAxis::MakeAnalogKey(const char* positive, const char* negative, const char* altPositive,
                              const char* altNegative)
{
    m_Type = kKeyOrButton;
    m_PositiveKey = StringToKey(positive);
    m_NegativeKey = StringToKey(negative);
    m_AltPositiveKey = StringToKey(altPositive);
    m_AltNegativeKey = StringToKey(altNegative);
    m_Sensitivity = 3.0f;
    m_Gravity = 3.0f;
    m_Snap = true;
}

void InputAxis::MakeButton(const char* positive, const char* altPositive)
{
    m_Type = kKeyOrButton;
    m_PositiveKey = StringToKey(positive);
    m_AltPositiveKey = StringToKey(altPositive);
    m_NegativeKey = 0;
    m_AltNegativeKey = 0;
    // High enough to act as a switch: at a dt of 0.01 one step is 10, which the clamp in
    // UpdateKeys cuts to 1, and a release falls back to 0 just as fast.
    m_Sensitivity = 1000.0f;
    m_Gravity = 1000.0f;
    m_Snap = false;
}

void InputAxis::MakeMouse(int axis)
{
    m_Type = kMouseMovement;
    m_Axis = axis;
    m_Sensitivity = 0.1f;
    m_Dead = 0.0f;
}

void InputAxis::MakeJoystick(int axis)
{
    m_Type = kJoystickAxis;
    m_Axis = axis;
    m_Sensitivity = 1.0f;
    m_Gravity = 0.0f;
    m_Dead = 0.19f;
    m_Snap = false;
    m_Invert = false;
}

void InputAxis::Update(const InputManager& input, float dt)
{
    // Undo last frame's inversion, so that key axes accumulate in their own sense.
    if (m_Invert)
        m_Value = -m_Value;

    switch (m_Type)
    {
    case kJoystickAxis:
    {
        // The raw value is taken before sensitivity and dead zone.
        m_RawValue = input.GetJoystickPosition(m_JoyNum, m_Axis);
        const float v = m_RawValue * m_Sensitivity;
        if (v > 1.0f)
            m_Value = 1.0f;
        else if (v < -1.0f)
            m_Value = -1.0f;
        else if (-m_Dead < v && v < m_Dead)
            m_Value = 0.0f;
        else if (v > 0.0f)
            m_Value = (v - m_Dead) / (1.0f - m_Dead);
        else
            m_Value = (v + m_Dead) / (1.0f - m_Dead);
        break;
    }
    case kMouseMovement:
    {
        const Vector4f& delta = input.GetMouseDelta();
        // Axis 0 is x, 1 is y and 3 is z; any other number, 2 included, reads w. The result is
        // neither clamped nor scaled by dt.
        const float d = m_Axis == 0 ? delta.x : m_Axis == 1 ? delta.y : m_Axis == 3 ? delta.z : delta.w;
        m_RawValue = d;
        m_Value = d * m_Sensitivity;
        break;
    }
    case kKeyOrButton:
        UpdateKeys(input, dt);
        break;
    default:
        break;
    }

    if (m_Invert)
    {
        m_Value = -m_Value;
        m_RawValue = -m_RawValue;
    }
}

void InputAxis::UpdateKeys(const InputManager& input, float dt)
{
    const bool positive =
        input.GetKeyOrPressedThisFrame(m_PositiveKey) || input.GetKeyOrPressedThisFrame(m_AltPositiveKey);
    const bool negative =
        input.GetKeyOrPressedThisFrame(m_NegativeKey) || input.GetKeyOrPressedThisFrame(m_AltNegativeKey);
    m_RawValue = 0.0f;
    // Opposite keys cancel out: the raw value is 0 and m_Value stays where it was, without falling
    // back.
    if (positive && negative)
        return;
    if (positive)
    {
        // With snap, a change of direction spends this frame on going to 0 and builds up from the
        // next one.
        if (m_Snap && m_Value < 0.0f)
        {
            m_Value = 0.0f;
        }
        else
        {
            m_Value += dt * m_Sensitivity;
            // Still on the far side, so gravity helps as well: from -0.5 with both rates at 3 and
            // a dt of 0.02, the value goes to -0.44 and then to -0.38.
            if (m_Value < 0.0f)
                m_Value += dt * m_Gravity;
        }
        if (m_Value > 1.0f)
            m_Value = 1.0f;
        m_RawValue = 1.0f;
        return;
    }
    if (negative)
    {
        if (m_Snap && m_Value > 0.0f)
        {
            m_Value = 0.0f;
        }
        else
        {
            m_Value -= dt * m_Sensitivity;
            if (m_Value > 0.0f)
                m_Value -= dt * m_Gravity;
        }
        if (m_Value < -1.0f)
            m_Value = -1.0f;
        m_RawValue = -1.0f;
        return;
    }
    // Without gravity the axis keeps its value after the keys are released.
    if (m_Gravity == 0.0f)
        return;
    // Toward 0 without crossing it: a crossing lands on exactly 0.
    const float step = dt * m_Gravity;
    if (m_Value > 0.0f)
        m_Value = m_Value - step > 0.0f ? m_Value - step : 0.0f;
    else if (m_Value < 0.0f)
        m_Value = m_Value + step < 0.0f ? m_Value + step : 0.0f;
}

namespace
{
// Key fields are stored as key names: an empty or unknown name reads as code 0.
template<class TransferFunction>
void TransferInputAxisKey(TransferFunction& transfer, int& keyCode, const char* name)
{
    std::string text = KeyToString(keyCode);
    transfer.Transfer(text, name);
    if (TransferFunction::IsReading())
        keyCode = StringToKey(text);
}
} // namespace

template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_DescriptiveName, "descriptiveName");
    transfer.Transfer(m_DescriptiveNegativeName, "descriptiveNegativeName");
    TransferInputAxisKey(transfer, m_NegativeKey, "negativeButton");
    TransferInputAxisKey(transfer, m_PositiveKey, "positiveButton");
    TransferInputAxisKey(transfer, m_AltNegativeKey, "altNegativeButton");
    TransferInputAxisKey(transfer, m_AltPositiveKey, "altPositiveButton");
    transfer.Transfer(m_Gravity, "gravity");
    transfer.Transfer(m_Dead, "dead");
    transfer.Transfer(m_Sensitivity, "sensitivity");
    transfer.Transfer(m_Snap, "snap");
    transfer.Transfer(m_Invert, "invert");
    // Pads after the two flags, so that the integers that follow start aligned.
    transfer.Align();
    transfer.Transfer(m_Type, "type");
    transfer.Transfer(m_Axis, "axis");
    transfer.Transfer(m_JoyNum, "joyNum");
    // Reading fills m_Name without going through SetName, so the hash is rebuilt here.
    m_NameHash = FNVHash(m_Name.c_str());
}

#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

// The body of Transfer is visible only in this source file, so its instantiations must be made
// here, after the transfer headers.
INSTANTIATE_TEMPLATE_TRANSFER(InputAxis)
