#pragma once
// GUILayout: the immediate-mode controls that take no rectangle. Each reserves one from the
// automatic layout (GUILayoutUtility) with its content, style and options, then draws itself
// with the matching GUI control there; groups, areas and windows open and close layout groups.
// The calls must come in the same order on every event of a frame.
#include "scripting-api/GUI.h"
#include "scripting-api/GUILayoutEntry.h"

#include <string>
#include <vector>

namespace OrvaneEngine
{
class GUIContent;
class GUILayoutGroup;
class GUIStyle;
class Texture;

class GUILayout
{
public:
    GUILayout() = delete;
    using Options = GUILayoutOptionList;

    // ---- options ----
    static GUILayoutOption Width(float width);
    static GUILayoutOption Height(float height);
    static GUILayoutOption MinWidth(float minWidth);
    static GUILayoutOption MaxWidth(float maxWidth);
    static GUILayoutOption MinHeight(float minHeight);
    static GUILayoutOption MaxHeight(float maxHeight);
    static GUILayoutOption ExpandWidth(bool expand);
    static GUILayoutOption ExpandHeight(bool expand);

    // ---- controls ----
    static void Label(const std::string& text, const Options& options = {});
    static void Label(const ObjectRef<Texture>& image, const Options& options = {});
    static void Label(const GUIContent* content, const Options& options = {});
    static void Label(const std::string& text, GUIStyle* style, const Options& options = {});
    static void Label(const ObjectRef<Texture>& image, GUIStyle* style, const Options& options = {});
    static void Label(const GUIContent* content, GUIStyle* style, const Options& options = {});

    static void Box(const std::string& text, const Options& options = {});
    static void Box(const ObjectRef<Texture>& image, const Options& options = {});
    static void Box(const GUIContent* content, const Options& options = {});
    static void Box(const std::string& text, GUIStyle* style, const Options& options = {});
    static void Box(const ObjectRef<Texture>& image, GUIStyle* style, const Options& options = {});
    static void Box(const GUIContent* content, GUIStyle* style, const Options& options = {});

    static bool Button(const std::string& text, const Options& options = {});
    static bool Button(const ObjectRef<Texture>& image, const Options& options = {});
    static bool Button(const GUIContent* content, const Options& options = {});
    static bool Button(const std::string& text, GUIStyle* style, const Options& options = {});
    static bool Button(const ObjectRef<Texture>& image, GUIStyle* style, const Options& options = {});
    static bool Button(const GUIContent* content, GUIStyle* style, const Options& options = {});

    static bool RepeatButton(const std::string& text, const Options& options = {});
    static bool RepeatButton(const ObjectRef<Texture>& image, const Options& options = {});
    static bool RepeatButton(const GUIContent* content, const Options& options = {});
    static bool RepeatButton(const std::string& text, GUIStyle* style, const Options& options = {});
    static bool RepeatButton(const ObjectRef<Texture>& image, GUIStyle* style, const Options& options = {});
    static bool RepeatButton(const GUIContent* content, GUIStyle* style, const Options& options = {});

    static bool Toggle(bool value, const std::string& text, const Options& options = {});
    static bool Toggle(bool value, const ObjectRef<Texture>& image, const Options& options = {});
    static bool Toggle(bool value, const GUIContent* content, const Options& options = {});
    static bool Toggle(bool value, const std::string& text, GUIStyle* style, const Options& options = {});
    static bool Toggle(bool value, const ObjectRef<Texture>& image, GUIStyle* style, const Options& options = {});
    static bool Toggle(bool value, const GUIContent* content, GUIStyle* style, const Options& options = {});

    static int Toolbar(int selected, const std::vector<std::string>& texts, const Options& options = {});
    static int Toolbar(int selected, const std::vector<ObjectRef<Texture>>& images, const Options& options = {});
    static int Toolbar(int selected, const std::vector<ScriptRef<GUIContent>>& contents, const Options& options = {});
    static int Toolbar(int selected, const std::vector<std::string>& texts, GUIStyle* style,
                       const Options& options = {});
    static int Toolbar(int selected, const std::vector<ObjectRef<Texture>>& images, GUIStyle* style,
                       const Options& options = {});
    static int Toolbar(int selected, const std::vector<ScriptRef<GUIContent>>& contents, GUIStyle* style,
                       const Options& options = {});

    static int SelectionGrid(int selected, const std::vector<std::string>& texts, int xCount,
                             const Options& options = {});
    static int SelectionGrid(int selected, const std::vector<ObjectRef<Texture>>& images, int xCount,
                             const Options& options = {});
    static int SelectionGrid(int selected, const std::vector<ScriptRef<GUIContent>>& contents, int xCount,
                             const Options& options = {});
    static int SelectionGrid(int selected, const std::vector<std::string>& texts, int xCount, GUIStyle* style,
                             const Options& options = {});
    static int SelectionGrid(int selected, const std::vector<ObjectRef<Texture>>& images, int xCount, GUIStyle* style,
                             const Options& options = {});
    static int SelectionGrid(int selected, const std::vector<ScriptRef<GUIContent>>& contents, int xCount,
                             GUIStyle* style, const Options& options = {});

    // ---- space ----
    static void Space(float pixels);
    static void FlexibleSpace();

    // ---- groups ----
    static void BeginHorizontal(const Options& options = {});
    static void BeginHorizontal(GUIStyle* style, const Options& options = {});
    static void BeginHorizontal(const std::string& text, GUIStyle* style, const Options& options = {});
    static void BeginHorizontal(const ObjectRef<Texture>& image, GUIStyle* style, const Options& options = {});
    static void BeginHorizontal(const GUIContent* content, GUIStyle* style, const Options& options = {});
    static void EndHorizontal();
    static void BeginVertical(const Options& options = {});
    static void BeginVertical(GUIStyle* style, const Options& options = {});
    static void BeginVertical(const std::string& text, GUIStyle* style, const Options& options = {});
    static void BeginVertical(const ObjectRef<Texture>& image, GUIStyle* style, const Options& options = {});
    static void BeginVertical(const GUIContent* content, GUIStyle* style, const Options& options = {});
    static void EndVertical();

    static void BeginArea(const Rect& screenRect);
    static void BeginArea(const Rect& screenRect, const std::string& text);
    static void BeginArea(const Rect& screenRect, const ObjectRef<Texture>& image);
    static void BeginArea(const Rect& screenRect, const GUIContent* content);
    static void BeginArea(const Rect& screenRect, GUIStyle* style);
    static void BeginArea(const Rect& screenRect, const std::string& text, GUIStyle* style);
    static void BeginArea(const Rect& screenRect, const ObjectRef<Texture>& image, GUIStyle* style);
    static void BeginArea(const Rect& screenRect, const GUIContent* content, GUIStyle* style);
    static void EndArea();

    // ---- text entry ----
    static std::string TextField(const std::string& text, const Options& options = {});
    static std::string TextField(const std::string& text, int maxLength, const Options& options = {});
    static std::string TextField(const std::string& text, GUIStyle* style, const Options& options = {});
    // Unlike the other text-field forms, this one edits several lines.
    static std::string TextField(const std::string& text, int maxLength, GUIStyle* style, const Options& options = {});
    static std::string TextArea(const std::string& text, const Options& options = {});
    static std::string TextArea(const std::string& text, int maxLength, const Options& options = {});
    static std::string TextArea(const std::string& text, GUIStyle* style, const Options& options = {});
    static std::string TextArea(const std::string& text, int maxLength, GUIStyle* style, const Options& options = {});
    static std::string PasswordField(const std::string& password, char16_t maskChar, const Options& options = {});
    static std::string PasswordField(const std::string& password, char16_t maskChar, int maxLength,
                                     const Options& options = {});
    static std::string PasswordField(const std::string& password, char16_t maskChar, GUIStyle* style,
                                     const Options& options = {});
    // Measured with the skin's text-field style whatever style draws it.
    static std::string PasswordField(const std::string& password, char16_t maskChar, int maxLength, GUIStyle* style,
                                     const Options& options = {});
    static std::string DoTextField(const std::string& text, int maxLength, bool multiline, GUIStyle* style,
                                   const Options* options);

    // ---- value controls ----
    static float HorizontalSlider(float value, float leftValue, float rightValue, const Options& options = {});
    static float HorizontalSlider(float value, float leftValue, float rightValue, GUIStyle* slider, GUIStyle* thumb,
                                  const Options& options = {});
    static float VerticalSlider(float value, float topValue, float bottomValue, const Options& options = {});
    static float VerticalSlider(float value, float topValue, float bottomValue, GUIStyle* slider, GUIStyle* thumb,
                                const Options& options = {});
    static float HorizontalScrollbar(float value, float size, float leftValue, float rightValue,
                                     const Options& options = {});
    static float HorizontalScrollbar(float value, float size, float leftValue, float rightValue, GUIStyle* style,
                                     const Options& options = {});
    static float VerticalScrollbar(float value, float size, float topValue, float bottomValue,
                                   const Options& options = {});
    static float VerticalScrollbar(float value, float size, float topValue, float bottomValue, GUIStyle* style,
                                   const Options& options = {});
    static float DoHorizontalSlider(float value, float leftValue, float rightValue, GUIStyle* slider, GUIStyle* thumb,
                                    const Options* options);
    static float DoVerticalSlider(float value, float topValue, float bottomValue, GUIStyle* slider, GUIStyle* thumb,
                                  const Options* options);

    // ---- scroll views ----
    static Vector2 BeginScrollView(const Vector2& scrollPosition, const Options& options = {});
    static Vector2 BeginScrollView(const Vector2& scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   const Options& options = {});
    static Vector2 BeginScrollView(const Vector2& scrollPosition, GUIStyle* horizontalScrollbar,
                                   GUIStyle* verticalScrollbar, const Options& options = {});
    // The scroll bars are the skin's styles named after the given style, else the skin's own.
    static Vector2 BeginScrollView(const Vector2& scrollPosition, GUIStyle* style);
    static Vector2 BeginScrollView(const Vector2& scrollPosition, GUIStyle* style, const Options& options);
    static Vector2 BeginScrollView(const Vector2& scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar,
                                   const Options& options = {});
    static Vector2 BeginScrollView(const Vector2& scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar, GUIStyle* background,
                                   const Options& options = {});
    static void EndScrollView();
    static void EndScrollView(bool handleScrollWheel);

    // ---- windows ----
    // What one GUILayout.Window call gives the window pass: the caller's function run inside
    // the window's own layout group.
    class LayoutedWindow : public MonoObject
    {
    public:
        LayoutedWindow(GUI::WindowFunction* f, const Rect& screenRect, const GUIContent* content,
                       const Options* options, GUIStyle* style);
        ~LayoutedWindow() override;
        void DoWindow(int windowID);

        ScriptRef<GUI::WindowFunction> windowFunction;
        Options layoutOptions;
        bool hasLayoutOptions;
        ScriptRef<GUIStyle> windowStyle;
        Rect windowRect;
    };

    static Rect Window(int id, const Rect& screenRect, GUI::WindowFunction* func, const std::string& text,
                       const Options& options = {});
    static Rect Window(int id, const Rect& screenRect, GUI::WindowFunction* func, const ObjectRef<Texture>& image,
                       const Options& options = {});
    static Rect Window(int id, const Rect& screenRect, GUI::WindowFunction* func, const GUIContent* content,
                       const Options& options = {});
    static Rect Window(int id, const Rect& screenRect, GUI::WindowFunction* func, const std::string& text,
                       GUIStyle* style, const Options& options = {});
    static Rect Window(int id, const Rect& screenRect, GUI::WindowFunction* func, const ObjectRef<Texture>& image,
                       GUIStyle* style, const Options& options = {});
    static Rect Window(int id, const Rect& screenRect, GUI::WindowFunction* func, const GUIContent* content,
                       GUIStyle* style, const Options& options = {});
    static Rect DoWindow(int id, const Rect& screenRect, GUI::WindowFunction* func, const GUIContent* content,
                         GUIStyle* style, const Options* options);

    // ---- scopes ----
    class HorizontalScope final : public GUI::Scope
    {
    public:
        explicit HorizontalScope(const Options& options = {});
        HorizontalScope(GUIStyle* style, const Options& options = {});
        HorizontalScope(const std::string& text, GUIStyle* style, const Options& options = {});
        HorizontalScope(const ObjectRef<Texture>& image, GUIStyle* style, const Options& options = {});
        HorizontalScope(const GUIContent* content, GUIStyle* style, const Options& options = {});
        ~HorizontalScope() override { FinishScope(); }

    protected:
        void CloseScope() override { EndHorizontal(); }
    };
    class VerticalScope final : public GUI::Scope
    {
    public:
        explicit VerticalScope(const Options& options = {});
        VerticalScope(GUIStyle* style, const Options& options = {});
        VerticalScope(const std::string& text, GUIStyle* style, const Options& options = {});
        VerticalScope(const ObjectRef<Texture>& image, GUIStyle* style, const Options& options = {});
        VerticalScope(const GUIContent* content, GUIStyle* style, const Options& options = {});
        ~VerticalScope() override { FinishScope(); }

    protected:
        void CloseScope() override { EndVertical(); }
    };
    class AreaScope final : public GUI::Scope
    {
    public:
        explicit AreaScope(const Rect& screenRect);
        AreaScope(const Rect& screenRect, const std::string& text);
        AreaScope(const Rect& screenRect, const ObjectRef<Texture>& image);
        AreaScope(const Rect& screenRect, const GUIContent* content);
        AreaScope(const Rect& screenRect, const std::string& text, GUIStyle* style);
        AreaScope(const Rect& screenRect, const ObjectRef<Texture>& image, GUIStyle* style);
        AreaScope(const Rect& screenRect, const GUIContent* content, GUIStyle* style);
        ~AreaScope() override { FinishScope(); }

    protected:
        void CloseScope() override { EndArea(); }
    };

    class ScrollViewScope final : public GUI::Scope
    {
    public:
        explicit ScrollViewScope(const Vector2& scrollPosition, const Options& options = {});
        ScrollViewScope(const Vector2& scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                        const Options& options = {});
        ScrollViewScope(const Vector2& scrollPosition, GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar,
                        const Options& options = {});
        ScrollViewScope(const Vector2& scrollPosition, GUIStyle* style, const Options& options);
        ScrollViewScope(const Vector2& scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                        GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar, const Options& options = {});
        ScrollViewScope(const Vector2& scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                        GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar, GUIStyle* background,
                        const Options& options = {});
        ~ScrollViewScope() override { FinishScope(); }
        Vector2 scrollPosition;
        bool handleScrollWheel = true;

    protected:
        void CloseScope() override { EndScrollView(handleScrollWheel); }
    };

    // ---- the shared parts ----
    static void DoLabel(const GUIContent* content, GUIStyle* style, const Options* options);
    static void DoBox(const GUIContent* content, GUIStyle* style, const Options* options);
    static bool DoButton(const GUIContent* content, GUIStyle* style, const Options* options);
    static bool DoRepeatButton(const GUIContent* content, GUIStyle* style, const Options* options);
    static bool DoToggle(bool value, const GUIContent* content, GUIStyle* style, const Options* options);

private:
    static GUIStyle* SkinStyle(int which) { return GUI::SkinStyle(which); }
    static GUILayoutGroup* DoBeginGroup(bool vertical, const GUIContent* content, GUIStyle* style,
                                        const Options* options);
};
} // namespace OrvaneEngine
