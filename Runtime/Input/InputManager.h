#pragma once
// InputManager: the engine's store of input state and the evaluator of its named axes. The
// platform input layer writes raw state into it before each frame (keys, mouse, joysticks,
// typed text); the frame evaluates every axis once (ProcessInput) and clears the per-frame
// state at its end (InputEndFrame); scripts read keys, buttons and axes by name or code.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class InputManager : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(InputManager, GlobalGameManager, 13, "InputManager")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kJoystickCount = 12, // joystick 0 combines joysticks 1 to 11
        kJoystickAxisCount = 28,
        kKeyStateWords = (kKeyCodeCount + 31) / 32,
    };
    using KeyBits = std::array<uint32_t, kKeyStateWords>;
    using Axes = std::vector<InputAxis>;

    InputManager(MemLabelIdentifier label, ObjectCreationMode mode);

    // Resets the axes (values, keys, joysticks, mouse motion).
    void CheckConsistency() override;
    // The default axes again, in place of the stored ones.
    void Reset() override;

    static void InitializeClass();
    static void CleanupClass();

    // Appends the default axes, ending with the interface axes.
    void MakeDefault();
    // Appends "Submit", "Submit" and "Cancel".
    static void AddGUIAxes(Axes& axes);

    // ---- Written by the platform layer ----
    void SetKeyState(int key, bool down);
    // Ignored outside the lists.
    void SetJoystickPosition(int joystick, int axis, float value);
    void SetMouseDelta(const Vector4f& delta) { m_MouseDelta = delta; }
    void SetMousePosition(const Vector2f& position) { m_MousePos = position; }
    void SetInputString(const std::string& text) { m_InputString = text; }
    void SetCompositionString(const std::string& text) { m_CompositionString = text; }
    void SetTextFieldInput(bool focused) { m_TextFieldInput = focused; }

    // ---- The frame ----
    // Combines the joysticks into joystick 0, then evaluates every axis in list order.
    void ProcessInput();
    // Clears the keys pressed and released this frame, the mouse motion and the typed text.
    void InputEndFrame();
    void ResetInputAxes();

    // ---- Queries ----
    bool GetButton(const std::string& name) const;
    bool GetButtonDown(const std::string& name) const;
    bool GetButtonUp(const std::string& name) const;
    // Over every axis of the name, the value of largest magnitude (the first wins ties).
    float GetAxis(const std::string& name) const;
    float GetAxisRaw(const std::string& name) const;
    bool GetKey(int key) const { return TestBit(m_CurrentKeyState, key); }
    bool GetKeyDown(int key) const { return TestBit(m_ThisFrameKeyDown, key); }
    bool GetKeyUp(int key) const { return TestBit(m_ThisFrameKeyUp, key); }
    // Held, or pressed this frame (a press and release between two frames still counts).
    bool GetKeyOrPressedThisFrame(int key) const { return GetKey(key) || GetKeyDown(key); }
    bool GetAnyKey() const;
    bool GetAnyKeyThisFrame() const;
    // 0 outside the lists.
    float GetJoystickPosition(int joystick, int axis) const;
    const Vector4f& GetMouseDelta() const { return m_MouseDelta; }
    const Vector2f& GetMousePosition() const { return m_MousePos; }
    const std::string& GetInputString() const { return m_InputString; }
    const std::string& GetCompositionString() const { return m_CompositionString; }
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }
    int GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int mode) { m_IMECompositionMode = mode; }
    bool GetIMEIsSelected() const { return m_IMEIsSelected; }
    void SetIMEIsSelected(bool selected) { m_IMEIsSelected = selected; }
    bool GetEatKeyPressOnTextFieldFocus() const { return m_EatKeyPressOnTextFieldFocus; }
    void SetEatKeyPressOnTextFieldFocus(bool eat) { m_EatKeyPressOnTextFieldFocus = eat; }
    bool GetShouldQuit() const { return m_ShouldQuit; }
    void SetShouldQuit(bool quit) { m_ShouldQuit = quit; }
    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool simulate) { m_SimulateMouseWithTouches = simulate; }
    // The back button never leaves the application on this platform.
    void SetBackButtonLeavesApp(bool) {}
    bool GetBackButtonLeavesApp() const { return false; }

    Axes& GetAxes() { return m_Axes; }
    const Axes& GetAxes() const { return m_Axes; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    static bool TestBit(const KeyBits& bits, int key);
    // Whether any of the axis's four keys is set in bits.
    static bool AnyAxisKeyIn(const InputAxis& axis, const KeyBits& bits);
    bool AnyAxisOfNameHasKeyIn(const std::string& name, const KeyBits& bits, bool orHeld) const;
    template<class GetValue>
    float LargestAxisValue(const std::string& name, GetValue get) const;

    Axes m_Axes;
    KeyBits m_CurrentKeyState = {};
    KeyBits m_ThisFrameKeyDown = {};
    KeyBits m_ThisFrameKeyUp = {};
    Vector4f m_MouseDelta;
    Vector2f m_MousePos;
    float m_JoystickPos[kJoystickCount][kJoystickAxisCount] = {};
    std::string m_InputString;
    std::string m_CompositionString;
    Vector2f m_CompositionCursorPos;
    bool m_TextFieldInput = false;
    bool m_EatKeyPressOnTextFieldFocus = true;
    int m_IMECompositionMode = 0;
    bool m_IMEIsSelected = false;
    bool m_ShouldQuit = false;
    bool m_SimulateMouseWithTouches = true;
};

// The manager in its manager-context slot; GetInputManagerPtr is null while there is none.
InputManager& GetInputManager();
InputManager* GetInputManagerPtr();

void RegisterClass_InputManager();
