#pragma once
// GUI: the immediate-mode controls scripts draw from OnGUI (labels, boxes, buttons, repeat
// buttons, toggles, toolbars, selection grids, textures) and the GUI's per-pass state
// (skin, colours, enabled and changed flags, matrix, tooltip). Every control handles the
// current event and draws in the repaint; its state between frames is the control-id
// machinery's and the caller's.
#include "scripting-api/Color.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Rect.h"
#include "scripting-api/Vector2.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Texture;

namespace OrvaneEngine
{
class GUIContent;
class GUISkin;
class GUIStyle;
class Texture;
class Material;
class TextEditor;
enum class FocusType : int;

enum class ScaleMode : int
{
    StretchToFill = 0,
    ScaleAndCrop = 1,
    ScaleToFit = 2,
};

// What the native texture draw is given: filled field by field, nothing borrowed.
struct InternalDrawTextureArguments
{
    Rect screenRect;
    ::Texture* texture = nullptr;
    Rect sourceRect;
    int leftBorder = 0;
    int rightBorder = 0;
    int topBorder = 0;
    int bottomBorder = 0;
    uint8_t color[4] = {0, 0, 0, 0};
    void* material = nullptr; // an Orvane::Material
};

class GUI
{
public:
    GUI() = delete;

    // ---- state ----
    static GUISkin* get_skin();
    // Null or destroyed: the default skin.
    static void set_skin(GUISkin* value);
    // The pass set-up: the next use of the skin falls back to the default one.
    static void ClearSkin();
    static Matrix4x4 get_matrix();
    static void set_matrix(const Matrix4x4& value);
    static std::string get_tooltip();
    static void set_tooltip(const std::string& value);
    static std::string get_mouseTooltip();
    static Color get_color();
    static void set_color(const Color& value);
    static Color get_backgroundColor();
    static void set_backgroundColor(const Color& value);
    static Color get_contentColor();
    static void set_contentColor(const Color& value);
    static bool get_enabled();
    static void set_enabled(bool value);
    static bool get_changed();
    static void set_changed(bool value);
    static int get_depth();
    static void set_depth(int value);
    static bool get_usePageScrollbars() { return true; }
    static const Rect& get_tooltipRect() { return s_TooltipRect; }
    static void set_tooltipRect(const Rect& value) { s_TooltipRect = value; }
    static int get_scrollTroughSide() { return s_ScrollTroughSide; }
    static void set_scrollTroughSide(int value) { s_ScrollTroughSide = value; }
    static void InternalRepaintEditorWindow() {}
    static void InitializeGUIClipTexture();
    // When a held scroll arrow or slider trough steps next, on the GUI's repeat clock.
    static std::chrono::steady_clock::time_point get_nextScrollStepTime() { return s_NextScrollStepTime; }
    static void set_nextScrollStepTime(std::chrono::steady_clock::time_point value) { s_NextScrollStepTime = value; }

    // Shared with the scroll bars, text fields and scroll views.
    static inline float ScrollStepSize = 10.0f;
    static inline int HotTextFieldId = -1;
    static inline int ScrollControlId = 0;

    static void SetNextControlName(const std::string& name);
    static std::string GetNameOfFocusedControl();
    static void FocusControl(const std::string& name);

    // ---- controls ----
    static void Label(const Rect& position, const std::string& text);
    static void Label(const Rect& position, const ObjectRef<Texture>& image);
    static void Label(const Rect& position, const GUIContent* content);
    static void Label(const Rect& position, const std::string& text, GUIStyle* style);
    static void Label(const Rect& position, const ObjectRef<Texture>& image, GUIStyle* style);
    static void Label(const Rect& position, const GUIContent* content, GUIStyle* style);

    static void Box(const Rect& position, const std::string& text);
    static void Box(const Rect& position, const ObjectRef<Texture>& image);
    static void Box(const Rect& position, const GUIContent* content);
    static void Box(const Rect& position, const std::string& text, GUIStyle* style);
    static void Box(const Rect& position, const ObjectRef<Texture>& image, GUIStyle* style);
    static void Box(const Rect& position, const GUIContent* content, GUIStyle* style);

    static bool Button(const Rect& position, const std::string& text);
    static bool Button(const Rect& position, const ObjectRef<Texture>& image);
    static bool Button(const Rect& position, const GUIContent* content);
    static bool Button(const Rect& position, const std::string& text, GUIStyle* style);
    static bool Button(const Rect& position, const ObjectRef<Texture>& image, GUIStyle* style);
    static bool Button(const Rect& position, const GUIContent* content, GUIStyle* style);

    static bool RepeatButton(const Rect& position, const std::string& text);
    static bool RepeatButton(const Rect& position, const ObjectRef<Texture>& image);
    static bool RepeatButton(const Rect& position, const GUIContent* content);
    static bool RepeatButton(const Rect& position, const std::string& text, GUIStyle* style);
    static bool RepeatButton(const Rect& position, const ObjectRef<Texture>& image, GUIStyle* style);
    static bool RepeatButton(const Rect& position, const GUIContent* content, GUIStyle* style);

    static bool Toggle(const Rect& position, bool value, const std::string& text);
    static bool Toggle(const Rect& position, bool value, const ObjectRef<Texture>& image);
    static bool Toggle(const Rect& position, bool value, const GUIContent* content);
    static bool Toggle(const Rect& position, bool value, const std::string& text, GUIStyle* style);
    static bool Toggle(const Rect& position, bool value, const ObjectRef<Texture>& image, GUIStyle* style);
    static bool Toggle(const Rect& position, bool value, const GUIContent* content, GUIStyle* style);
    static bool Toggle(const Rect& position, int id, bool value, const GUIContent* content, GUIStyle* style);

    static int Toolbar(const Rect& position, int selected, const std::vector<std::string>& texts);
    static int Toolbar(const Rect& position, int selected, const std::vector<ObjectRef<Texture>>& images);
    static int Toolbar(const Rect& position, int selected, const std::vector<ScriptRef<GUIContent>>& contents);
    static int Toolbar(const Rect& position, int selected, const std::vector<std::string>& texts, GUIStyle* style);
    static int Toolbar(const Rect& position, int selected, const std::vector<ObjectRef<Texture>>& images,
                       GUIStyle* style);
    static int Toolbar(const Rect& position, int selected, const std::vector<ScriptRef<GUIContent>>& contents,
                       GUIStyle* style);

    static int SelectionGrid(const Rect& position, int selected, const std::vector<std::string>& texts, int xCount);
    static int SelectionGrid(const Rect& position, int selected, const std::vector<ObjectRef<Texture>>& images,
                             int xCount);
    static int SelectionGrid(const Rect& position, int selected, const std::vector<ScriptRef<GUIContent>>& contents,
                             int xCount);
    static int SelectionGrid(const Rect& position, int selected, const std::vector<std::string>& texts, int xCount,
                             GUIStyle* style);
    static int SelectionGrid(const Rect& position, int selected, const std::vector<ObjectRef<Texture>>& images,
                             int xCount, GUIStyle* style);
    static int SelectionGrid(const Rect& position, int selected, const std::vector<ScriptRef<GUIContent>>& contents,
                             int xCount, GUIStyle* style);

    static void DrawTexture(const Rect& position, const ObjectRef<Texture>& image,
                            ScaleMode scaleMode = ScaleMode::StretchToFill, bool alphaBlend = true,
                            float imageAspect = 0.0f);
    static void DrawTextureWithTexCoords(const Rect& position, const ObjectRef<Texture>& image, const Rect& texCoords,
                                         bool alphaBlend = true);
    // The rectangles DrawTexture draws with; false for an unknown mode.
    static bool CalculateScaledTextureRects(const Rect& position, ScaleMode scaleMode, float imageAspect,
                                            Rect& outScreenRect, Rect& outSourceRect);

    // ---- sliders and scroll bars (GUISliders.cpp) ----
    static float HorizontalSlider(const Rect& position, float value, float leftValue, float rightValue);
    static float HorizontalSlider(const Rect& position, float value, float leftValue, float rightValue,
                                  GUIStyle* slider, GUIStyle* thumb);
    static float VerticalSlider(const Rect& position, float value, float topValue, float bottomValue);
    static float VerticalSlider(const Rect& position, float value, float topValue, float bottomValue, GUIStyle* slider,
                                GUIStyle* thumb);
    static float HorizontalScrollbar(const Rect& position, float value, float size, float leftValue, float rightValue);
    static float HorizontalScrollbar(const Rect& position, float value, float size, float leftValue, float rightValue,
                                     GUIStyle* style);
    static float VerticalScrollbar(const Rect& position, float value, float size, float topValue, float bottomValue);
    static float VerticalScrollbar(const Rect& position, float value, float size, float topValue, float bottomValue,
                                   GUIStyle* style);
    static float Slider(const Rect& position, float value, float size, float start, float end, GUIStyle* slider,
                        GUIStyle* thumb, bool horizontal, int id);
    static float Scroller(const Rect& position, float value, float size, float leftValue, float rightValue,
                          GUIStyle* slider, GUIStyle* thumb, GUIStyle* leftButton, GUIStyle* rightButton,
                          bool horizontal);
    // True when a held arrow button steps its scroll bar now.
    static bool ScrollerRepeatButton(int scrollerID, const Rect& rect, GUIStyle* style);
    static int SliderHint();

    // ---- text fields, password fields, text areas (GUITextFields.cpp) ----
    static std::string TextField(const Rect& position, const std::string& text);
    static std::string TextField(const Rect& position, const std::string& text, int maxLength);
    static std::string TextField(const Rect& position, const std::string& text, GUIStyle* style);
    static std::string TextField(const Rect& position, const std::string& text, int maxLength, GUIStyle* style);
    static std::string PasswordField(const Rect& position, const std::string& password, char16_t maskChar);
    static std::string PasswordField(const Rect& position, const std::string& password, char16_t maskChar,
                                     int maxLength);
    static std::string PasswordField(const Rect& position, const std::string& password, char16_t maskChar,
                                     GUIStyle* style);
    static std::string PasswordField(const Rect& position, const std::string& password, char16_t maskChar,
                                     int maxLength, GUIStyle* style);
    static std::string TextArea(const Rect& position, const std::string& text);
    static std::string TextArea(const Rect& position, const std::string& text, int maxLength);
    static std::string TextArea(const Rect& position, const std::string& text, GUIStyle* style);
    // Unlike the other forms, these two edit a single line.
    static std::string TextArea(const Rect& position, const std::string& text, int maxLength, GUIStyle* style);
    static std::string TextArea(const Rect& position, const GUIContent* content, int maxLength, GUIStyle* style);
    static void DoTextField(const Rect& position, int id, GUIContent* content, bool multiline, int maxLength,
                            GUIStyle* style, const std::optional<std::string>& secureText = std::nullopt,
                            char16_t maskChar = 0);
    static void HandleTextFieldEventForTouchscreen(const Rect& position, int id, GUIContent* content, bool multiline,
                                                   int maxLength, GUIStyle* style,
                                                   const std::optional<std::string>& secureText, char16_t maskChar,
                                                   TextEditor* editor);
    static void HandleTextFieldEventForDesktop(const Rect& position, int id, GUIContent* content, bool multiline,
                                               int maxLength, GUIStyle* style, TextEditor* editor);
    // The mask on the events that draw or place the caret, the password itself on the others.
    static std::string PasswordFieldGetStrToShow(const std::string& password, char16_t mask);

    // ---- the shared parts of the controls ----
    static void DoLabel(const Rect& position, const GUIContent* content, GUIStyle* style);
    static bool DoButton(const Rect& position, const GUIContent* content, GUIStyle* style);
    static bool DoToggle(const Rect& position, int id, bool value, const GUIContent* content, GUIStyle* style);
    static bool DoRepeatButton(const Rect& position, const GUIContent* content, GUIStyle* style, FocusType focusType);
    static int DoButtonGrid(const Rect& position, int selected, const std::vector<ScriptRef<GUIContent>>& contents,
                            int xCount, GUIStyle* style, GUIStyle* firstStyle, GUIStyle* midStyle, GUIStyle* lastStyle);
    static void FindStyles(GUIStyle*& style, GUIStyle*& firstStyle, GUIStyle*& midStyle, GUIStyle*& lastStyle,
                           const std::string& first, const std::string& mid, const std::string& last);
    static int CalcTotalHorizSpacing(int xCount, GUIStyle* style, GUIStyle* firstStyle, GUIStyle* midStyle,
                                     GUIStyle* lastStyle);
    static std::vector<Rect> CalcMouseRects(const Rect& position, int count, int xCount, float elemWidth,
                                            float elemHeight, GUIStyle* style, GUIStyle* firstStyle, GUIStyle* midStyle,
                                            GUIStyle* lastStyle, bool addBorders);
    static int GetButtonGridMouseSelection(const std::vector<Rect>& buttonRects, const Vector2& mousePos,
                                           bool findNearest);

    // The control-id hints, one per control kind.
    static int BoxHint();
    static int RepeatButtonHint();
    static int ToggleHint();
    static int ButtonGridHint();

    static void Register();
    static void ResetForTests();

private:
    static GUIStyle* SkinStyle(int which);
    static void DrawTextureRecord(const InternalDrawTextureArguments& arguments);

    static inline Rect s_TooltipRect;
    static inline std::chrono::steady_clock::time_point s_NextScrollStepTime = std::chrono::steady_clock::now();
    static inline int s_ScrollTroughSide = 0;
};
} // namespace OrvaneEngine
