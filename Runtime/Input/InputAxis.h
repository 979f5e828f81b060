#pragma once
// InputAxis: one named virtual axis ("Horizontal", "Fire1", ...) over keys, mouse motion or
// a joystick axis. Several axes may share a name; lookups compare a precomputed hash of the
// name before the name itself.
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstdint>
#include <string>

class InputManager;

class InputAxis
{
public:
    enum Type : int
    {
        kKeyOrButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
    };

    InputAxis() = default;
    explicit InputAxis(const std::string& name) { SetName(name); }
    virtual ~InputAxis() = default;
    InputAxis(const InputAxis&) = default;
    InputAxis& operator=(const InputAxis&) = default;

    static const char* GetTypeString() { return "InputAxis"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Evaluates the axis for one frame of dt seconds from the manager's state.
    virtual void Update(const InputManager& input, float dt);

    // ---- Presets (key names as in the key table; an empty name is no key) ----
    void MakeAnalogKey(const char* positive, const char* negative, const char* altPositive, const char* altNegative);
    void MakeButton(const char* positive, const char* altPositive);
    void MakeMouse(int axis);
    void MakeJoystick(int axis);

    void SetName(const std::string& name);
    const std::string& GetName() const { return m_Name; }
    uint32_t GetNameHash() const { return m_NameHash; }
    bool HasName(const std::string& name, uint32_t hash) const { return m_NameHash == hash && m_Name == name; }

    float GetValue() const { return m_Value; }
    // The raw value for key axes, the value for the other types.
    float GetValueRaw() const { return m_Type == kKeyOrButton ? m_RawValue : m_Value; }
    void ResetValue()
    {
        m_Value = 0.0f;
        m_RawValue = 0.0f;
    }

    int GetPositiveKey() const { return m_PositiveKey; }
    int GetNegativeKey() const { return m_NegativeKey; }
    int GetAltPositiveKey() const { return m_AltPositiveKey; }
    int GetAltNegativeKey() const { return m_AltNegativeKey; }
    int GetType() const { return m_Type; }
    int GetAxis() const { return m_Axis; }
    int GetJoystickNumber() const { return m_JoyNum; }
    float GetGravity() const { return m_Gravity; }
    float GetDeadZone() const { return m_Dead; }
    float GetSensitivity() const { return m_Sensitivity; }
    bool GetSnap() const { return m_Snap; }
    bool GetInvert() const { return m_Invert; }

    void SetSensitivity(float sensitivity) { m_Sensitivity = sensitivity; }
    void SetGravity(float gravity) { m_Gravity = gravity; }
    void SetDeadZone(float dead) { m_Dead = dead; }
    void SetSnap(bool snap) { m_Snap = snap; }
    void SetInvert(bool invert) { m_Invert = invert; }
    void SetJoystickNumber(int joystick) { m_JoyNum = joystick; }

private:
    void UpdateKeys(const InputManager& input, float dt);

    std::string m_Name;
    uint32_t m_NameHash = 0;
    std::string m_DescriptiveName;
    std::string m_DescriptiveNegativeName;
    int m_PositiveKey = 0;
    int m_NegativeKey = 0;
    int m_AltPositiveKey = 0;
    int m_AltNegativeKey = 0;
    int m_JoyNum = 0; // 0: every joystick
    int m_Type = kKeyOrButton;
    float m_Value = 0.0f;
    float m_RawValue = 0.0f;
    int m_Axis = 0;
    float m_Gravity = 0.0f;
    float m_Dead = 0.001f;
    float m_Sensitivity = 0.1f;
    bool m_Snap = false;
    bool m_Invert = false;
};
