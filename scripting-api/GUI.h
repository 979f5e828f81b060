/*
 * Gives OnGUI code a static-only set of calls that take a rectangle, some content and a style, and
 * act on the current event at once, with no control object to create or keep. Values such as a
 * toggle state, slider position or text go in as arguments and come back as results, so the caller
 * stores the result and passes it in again next time. The text, image and GUIContent overloads
 * share the Do functions near the end. Groups, clips, scroll views and window passes are opened
 * and closed in pairs, and the nested Scope classes tie the closing call to an object's lifetime.
 * Skin, colours, matrix and scroll timing are static state shared by every caller, so a value
 * changed for one control stays in force until it is set back.
 */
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
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A different type from OrvaneEngine::Texture declared below. Inside the namespace the plain name
// means the script class, so reaching this one needs the leading :: used in
// InternalDrawTextureArguments.
class Texture;
namespace OrvaneEngineInternal
{
// A declaration is enough because ScrollViewStates only returns a reference. Code that pushes to
// or reads the stack needs the full definition.
struct GenericStack;
}

namespace OrvaneEngine
{
// These types appear below only behind pointers, references or reference wrappers, so they need no
// definition here. A file that creates or dereferences one must include its header.
class GUIContent;
class GUISkin;
class GUIStyle;
class Texture;
class Material;
class TextEditor;
// Fixing the underlying type gives the enum a known size, which lets DoRepeatButton take it by
// value before the enumerators are seen. The full definition must keep int, or the two
// declarations conflict.
enum class FocusType : int;

// A cast can put any int in this type, for instance 3, which matches no enumerator. That is why
// CalculateScaledTextureRects has a false result, and a new mode needs handling there as well.
enum class ScaleMode : int
{
    StretchToFill = 0,
    ScaleAndCrop = 1,
    ScaleToFit = 2,
};

// What the native texture draw is given: filled field by field, nothing borrowed.
struct InternalDrawTextureArguments
{
    // The rectangles are held by value, but texture and material are plain pointers that the
    // record neither counts nor frees. Both objects must stay alive until the draw has finished
    // with them.
    Rect screenRect;
    ::Texture* texture = nullptr;
    Rect sourceRect;
    // Borders start at zero and so do all four colour bytes below, so code filling the record has
    // to set the colour explicitly; leaving it out passes zeros, not white.
    int leftBorder = 0;
    int rightBorder = 0;
    int topBorder = 0;
    int bottomBorder = 0;
    uint8_t color[4] = {0, 0, 0, 0};
    // As void* this accepts any object pointer without a cast, so the compiler will not object if
    // the script-side OrvaneEngine::Material is stored here by mistake.
    void* material = nullptr; // an Orvane::Material
};

// The static data members are ordinary variables without locks or atomics, one copy for the whole
// program. Calls that touch them must not run on two threads at once.
class GUI
{
public:
    // Nothing here is per instance, so creating a GUI object is a compile error. The nested scope
    // and window classes are still created normally.
    GUI() = delete;

    // ---- state ----
    static GUISkin* get_skin();
    // Null or destroyed: the default skin.
    static void set_skin(GUISkin* value);
    // The pass set-up: the next use of the skin falls back to the default one.
    static void ClearSkin();
    // Returned by value: editing the result changes only a copy. To alter the matrix, read it,
    // change it and hand it to set_matrix, and keep the first copy if the old one must be put back
    // afterwards. The colour accessors below work the same way.
    static Matrix4x4 get_matrix();
    static void set_matrix(const Matrix4x4& value);
    static std::string get_tooltip();
    static void set_tooltip(const std::string& value);
    static std::string get_mouseTooltip();
    static Color get_color();
    // Three separate colours are kept: this one, the background colour and the content colour.
    // Each has its own getter and setter, so saving and restoring one leaves the other two as they
    // were.
    static void set_color(const Color& value);
    static Color get_backgroundColor();
    static void set_backgroundColor(const Color& value);
    static Color get_contentColor();
    static void set_contentColor(const Color& value);
    // A block that disables controls should save this value and restore it, rather than set true
    // at the end; otherwise a block nested inside an already disabled one would switch the outer
    // controls back on.
    static bool get_enabled();
    static void set_enabled(bool value);
    static bool get_changed();
    // Writable as well as readable, so code can save the flag, clear it, draw a few controls, read
    // whether those changed, and then set it to the old value or the new one, whichever is true.
    // Restoring only the old value would lose the inner change.
    static void set_changed(bool value);
    static int get_depth();
    static void set_depth(int value);
    // A constant with no setter, so callers may rely on true.
    static bool get_usePageScrollbars() { return true; }
    // The materials textures are drawn with: alpha-blended, and a plain copy.
    static Material* get_blendMaterial();
    static Material* get_blitMaterial();
    // Returns a reference to the shared rectangle, not a snapshot. A caller that keeps the
    // reference sees later set_tooltipRect calls, so copy it into a Rect to remember the old
    // value.
    static const Rect& get_tooltipRect() { return s_TooltipRect; }
    static void set_tooltipRect(const Rect& value) { s_TooltipRect = value; }
    static int get_scrollTroughSide() { return s_ScrollTroughSide; }
    static void set_scrollTroughSide(int value) { s_ScrollTroughSide = value; }
    // Deliberately callable with no effect: the body is empty, so calling it neither repaints nor
    // changes state.
    static void InternalRepaintEditorWindow() {}
    static void InitializeGUIClipTexture();
    // When a held scroll arrow or slider trough steps next, on the GUI's repeat clock.
    static std::chrono::steady_clock::time_point get_nextScrollStepTime() { return s_NextScrollStepTime; }
    // Takes an absolute point in time, not a delay: to wait 250 ms, pass steady_clock::now() plus
    // 250 ms. The steady clock never runs backwards, so changing the system time cannot stall or
    // rush a held arrow.
    static void set_nextScrollStepTime(std::chrono::steady_clock::time_point value) { s_NextScrollStepTime = value; }

    // Shared with the scroll bars, text fields and scroll views.
    static inline float ScrollStepSize = 10.0f;
    // Starts at -1 while ScrollControlId below starts at 0. Both are public and have no accessor,
    // so any code can overwrite them and the last write wins.
    static inline int HotTextFieldId = -1;
    static inline int ScrollControlId = 0;

    // Names are plain strings, and FocusControl looks for a control by the same text. If two
    // controls share a name, the string alone cannot tell them apart.
    static void SetNextControlName(const std::string& name);
    static std::string GetNameOfFocusedControl();
    static void FocusControl(const std::string& name);

    // ---- groups, clips, scroll views, windows and scopes ----
    // One scroll view's state, kept per control id: where it is, what of its content shows,
    // and a scroll request waiting for the view's next begin.
    class ScrollViewState : public MonoObject
    {
    public:
        // The position and the three fields below are plain public data, so keeping them
        // consistent is up to the code that opens the view and to the scroll methods.
        Rect position;
        Rect visibleRect;
        Rect viewRect;
        Vector2 scrollPosition;
        // A request made while the view is open cannot move what has already been drawn in this
        // pass, so it is flagged here and picked up at the view's next begin.
        bool pendingScroll = false;

        void ScrollTo(const Rect& pos);
        // Unlike ScrollNeeded, which is const and so can only report an offset, this may change
        // the state. Use ScrollNeeded to ask how far a rectangle is from view without scrolling.
        bool ScrollTowards(const Rect& pos, float maxDelta);
        Vector2 ScrollNeeded(const Rect& pos) const;
    };

    // Ends a group, clip or scroll view when disposed. On the stack the destructor disposes
    // it; one held by references (Hold) and dropped undisposed logs an error, then closes.
    class Scope : public MonoObject
    {
    public:
        // A copy would carry its own m_Disposed flag, and both objects would then close the same
        // group. Declaring the copy operations also suppresses the implicit moves, so a scope has
        // to be built where it will live.
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        void Dispose();
        bool IsDisposed() const { return m_Disposed; }
        // Creates the scope on the heap and marks it as reference-held only after its constructor
        // has returned, so code in the constructor still sees the flag as false. T must derive
        // from Scope. The holder should call Dispose itself: the moment the last reference goes is
        // a poor guide to where the group should end.
        template<class T, class... A>
        static ScriptRef<T> Hold(A&&... arguments)
        {
            ScriptRef<T> held(new T(std::forward<A>(arguments)...));
            held->m_HeldByReference = true;
            return held;
        }

    protected:
        // Protected, so only derived scopes can be constructed; a bare Scope would have nothing to
        // close.
        Scope() = default;
        // Each derived destructor has to call FinishScope itself. By the time a destructor of
        // Scope ran, the derived part would be gone and this virtual call could no longer reach
        // its override. The scope classes are final for the same reason: a further subclass's
        // override would already be out of reach.
        virtual void CloseScope() = 0;
        // Each scope's destructor: a failure is logged, never thrown.
        void FinishScope() noexcept;

    private:
        // Tells a scope closed through Dispose from one that its destructor still has to close.
        bool m_Disposed = false;
        // Raised only by Hold. A scope made with plain new keeps false and so counts as a stack
        // scope, without the error log for being dropped undisposed.
        bool m_HeldByReference = false;
    };
    class GroupScope final : public Scope
    {
    public:
        // Give the scope a name. An unnamed GroupScope(rect) statement is destroyed at its
        // semicolon, which closes the group before anything is drawn in it. Named locals are
        // destroyed in reverse order of declaration, which gives nested scopes the right closing
        // order.
        explicit GroupScope(const Rect& position);
        GroupScope(const Rect& position, const std::string& text);
        GroupScope(const Rect& position, const ObjectRef<Texture>& image);
        GroupScope(const Rect& position, const GUIContent* content);
        // A literal nullptr as second argument fits both this form and the GUIContent one above,
        // so the call is ambiguous and does not compile. Cast it to the type meant.
        GroupScope(const Rect& position, GUIStyle* style);
        GroupScope(const Rect& position, const std::string& text, GUIStyle* style);
        GroupScope(const Rect& position, const ObjectRef<Texture>& image, GUIStyle* style);
        ~GroupScope() override { FinishScope(); }

    protected:
        void CloseScope() override;
    };
    class ClipScope final : public Scope
    {
    public:
        // Takes only the rectangle. A clip that needs a scroll or render offset has to use the
        // longer BeginClip and its own EndClip.
        explicit ClipScope(const Rect& position);
        ~ClipScope() override { FinishScope(); }

    protected:
        void CloseScope() override;
    };

    // A window's contents: called with the window id.
    class WindowFunction : public MonoObject
    {
    public:
        // Leaves the function empty, which Invoke treats as a window without contents.
        WindowFunction() = default;
        // Takes the callable by value and moves it in, so this object owns the callable and its
        // captures. Anything captured by reference must still exist whenever the window is drawn.
        explicit WindowFunction(std::function<void(int)> function) : m_Function(std::move(function)) {}
        static ScriptRef<WindowFunction> Make(std::function<void(int)> function)
        {
            return ScriptRef<WindowFunction>(new WindowFunction(std::move(function)));
        }
        // The check matters because calling an empty std::function throws std::bad_function_call.
        // An exception from the function itself is not caught here and passes on to the caller.
        void Invoke(int id) const
        {
            if (m_Function)
                m_Function(id);
        }

    private:
        std::function<void(int)> m_Function;
    };

    static void BeginGroup(const Rect& position);
    static void BeginGroup(const Rect& position, const std::string& text);
    static void BeginGroup(const Rect& position, const ObjectRef<Texture>& image);
    // As with GroupScope, a literal nullptr cannot choose between this form and the style one
    // below; cast it to the type meant.
    static void BeginGroup(const Rect& position, const GUIContent* content);
    static void BeginGroup(const Rect& position, GUIStyle* style);
    static void BeginGroup(const Rect& position, const std::string& text, GUIStyle* style);
    static void BeginGroup(const Rect& position, const ObjectRef<Texture>& image, GUIStyle* style);
    static void BeginGroup(const Rect& position, const GUIContent* content, GUIStyle* style);
    // Takes no argument to say which group it ends, so begins and ends must balance on each path,
    // early returns and exceptions included. GroupScope covers those exits.
    static void EndGroup();
    // scrollOffset and renderOffset have the same type and sit side by side, so swapping them
    // compiles without a warning.
    static void BeginClip(const Rect& position, const Vector2& scrollOffset, const Vector2& renderOffset,
                          bool resetOffset);
    static void BeginClip(const Rect& position);
    static void EndClip();

    // The innermost open scroll view's state, or null.
    static ScrollViewState* GetTopScrollView();
    static void ScrollTo(const Rect& position);
    static bool ScrollTowards(const Rect& position, float maxDelta);
    // The open scroll views, innermost on top.
    static OrvaneEngineInternal::GenericStack& ScrollViewStates();

    // clientRect is read-only and the resulting rectangle is returned, so the caller must store it
    // and pass it in next time; otherwise a dragged window has no way to keep its new place. The
    // id is also what the function receives, so one function can serve several windows.
    static Rect Window(int id, const Rect& clientRect, WindowFunction* func, const std::string& text);
    static Rect Window(int id, const Rect& clientRect, WindowFunction* func, const ObjectRef<Texture>& image);
    static Rect Window(int id, const Rect& clientRect, WindowFunction* func, const GUIContent* content);
    static Rect Window(int id, const Rect& clientRect, WindowFunction* func, const std::string& text, GUIStyle* style);
    static Rect Window(int id, const Rect& clientRect, WindowFunction* func, const ObjectRef<Texture>& image,
                       GUIStyle* style);
    static Rect Window(int id, const Rect& clientRect, WindowFunction* func, const GUIContent* title, GUIStyle* style);
    static Rect ModalWindow(int id, const Rect& clientRect, WindowFunction* func, const std::string& text);
    static Rect ModalWindow(int id, const Rect& clientRect, WindowFunction* func, const ObjectRef<Texture>& image);
    static Rect ModalWindow(int id, const Rect& clientRect, WindowFunction* func, const GUIContent* content);
    static Rect ModalWindow(int id, const Rect& clientRect, WindowFunction* func, const std::string& text,
                            GUIStyle* style);
    static Rect ModalWindow(int id, const Rect& clientRect, WindowFunction* func, const ObjectRef<Texture>& image,
                            GUIStyle* style);
    static Rect ModalWindow(int id, const Rect& clientRect, WindowFunction* func, const GUIContent* content,
                            GUIStyle* style);
    // The form that spells everything out: it takes the skin as an argument, where the public
    // overloads have no such parameter, and adds forceRectOnLayout, which DoModalWindow lacks.
    static Rect DoWindow(int id, const Rect& clientRect, WindowFunction* func, const GUIContent* title, GUIStyle* style,
                         GUISkin* skin, bool forceRectOnLayout);
    static Rect DoModalWindow(int id, const Rect& clientRect, WindowFunction* func, const GUIContent* content,
                              GUIStyle* style, GUISkin* skin);
    // Has no id parameter, unlike BringWindowToFront and FocusWindow, so it belongs inside the
    // window's own function.
    static void DragWindow(const Rect& position);
    static void DragWindow();
    static void BringWindowToFront(int windowID);
    static void BringWindowToBack(int windowID);
    static void FocusWindow(int windowID);
    static void UnfocusWindow();
    // Opens the window pass that EndWindows closes; keep the two paired.
    static void BeginWindows(int skinMode, int editorWindowInstanceID);
    static void EndWindows();
    // The native window pass's call into one window's function.
    static void CallWindowDelegate(WindowFunction* func, int id, GUISkin* skin, int forceRect, float width,
                                   float height, GUIStyle* style);
    // Scroll views: a clipped view of a larger content rectangle with optional scroll bars.
    static Vector2 BeginScrollView(const Rect& position, const Vector2& scrollPosition, const Rect& viewRect);
    static Vector2 BeginScrollView(const Rect& position, const Vector2& scrollPosition, const Rect& viewRect,
                                   bool alwaysShowHorizontal, bool alwaysShowVertical);
    // A literal nullptr pair selects this form, not the bool one, since nullptr does not convert
    // implicitly to bool. Pointers of an unrelated type do convert to bool, so passing the wrong
    // kind of object silently selects the form above.
    static Vector2 BeginScrollView(const Rect& position, const Vector2& scrollPosition, const Rect& viewRect,
                                   GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar);
    static Vector2 BeginScrollView(const Rect& position, const Vector2& scrollPosition, const Rect& viewRect,
                                   bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle* horizontalScrollbar,
                                   GUIStyle* verticalScrollbar);
    static Vector2 BeginScrollView(const Rect& position, const Vector2& scrollPosition, const Rect& viewRect,
                                   bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle* horizontalScrollbar,
                                   GUIStyle* verticalScrollbar, GUIStyle* background);
    static Vector2 DoBeginScrollView(const Rect& position, const Vector2& scrollPosition, const Rect& viewRect,
                                     bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle* horizontalScrollbar,
                                     GUIStyle* verticalScrollbar, GUIStyle* background);
    static void EndScrollView();
    // The flag applies at the end of the view, once its contents have run, so controls inside get
    // the event first.
    static void EndScrollView(bool handleScrollWheel);
    class ScrollViewScope final : public Scope
    {
    public:
        ScrollViewScope(const Rect& position, const Vector2& scrollPosition, const Rect& viewRect);
        ScrollViewScope(const Rect& position, const Vector2& scrollPosition, const Rect& viewRect,
                        bool alwaysShowHorizontal, bool alwaysShowVertical);
        ScrollViewScope(const Rect& position, const Vector2& scrollPosition, const Rect& viewRect,
                        GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar);
        ScrollViewScope(const Rect& position, const Vector2& scrollPosition, const Rect& viewRect,
                        bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle* horizontalScrollbar,
                        GUIStyle* verticalScrollbar);
        ScrollViewScope(const Rect& position, const Vector2& scrollPosition, const Rect& viewRect,
                        bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle* horizontalScrollbar,
                        GUIStyle* verticalScrollbar, GUIStyle* background);
        ~ScrollViewScope() override { FinishScope(); }
        // A constructor cannot return the new position as BeginScrollView does, so it is offered
        // here. Copy it back to the variable passed in, or the view will not keep its scrolling.
        Vector2 scrollPosition;
        // Public and true from the start; code in the scope's body can clear it before the view is
        // closed.
        bool handleScrollWheel = true;

    protected:
        void CloseScope() override;
    };
    static int GroupHint();
    static int ScrollViewHint();
    // The window and scope classes for the runtime.
    static void RegisterContainers();
    // Opens SkinStyle, DrawTextureRecord and the private statics to GUILayout. It does not open
    // the private members of nested classes such as Scope, because friendship does not extend into
    // them.
    friend class GUILayout;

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

    // The result answers for the current event only and is not stored, so act on it straight away.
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

    // Returns the value to use from now on and leaves the caller's variable alone. Write value =
    // Toggle(rect, value, text); if the result is dropped, the next call passes the old value and
    // the toggle seems stuck.
    static bool Toggle(const Rect& position, bool value, const std::string& text);
    static bool Toggle(const Rect& position, bool value, const ObjectRef<Texture>& image);
    static bool Toggle(const Rect& position, bool value, const GUIContent* content);
    static bool Toggle(const Rect& position, bool value, const std::string& text, GUIStyle* style);
    static bool Toggle(const Rect& position, bool value, const ObjectRef<Texture>& image, GUIStyle* style);
    static bool Toggle(const Rect& position, bool value, const GUIContent* content, GUIStyle* style);
    // Here the caller supplies the control id, which the other forms do not accept. An id used for
    // two controls would make them share interaction state.
    static bool Toggle(const Rect& position, int id, bool value, const GUIContent* content, GUIStyle* style);

    // selected is an index into the list and the result is the index to pass next time. If the
    // list changes between calls, the caller must adjust its stored index, which would otherwise
    // point at another item.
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

    // With the defaults the image is stretched and alpha-blended. To turn blending off the scale
    // mode must be given too, since a bool does not convert to ScaleMode.
    // CalculateScaledTextureRects is given no image, so it can work only from the aspect passed to
    // it.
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
    // value, leftValue and rightValue are all floats, so a wrong order compiles unnoticed. The
    // vertical forms take the top value before the bottom one.
    static float HorizontalSlider(const Rect& position, float value, float leftValue, float rightValue,
                                  GUIStyle* slider, GUIStyle* thumb);
    static float VerticalSlider(const Rect& position, float value, float topValue, float bottomValue);
    static float VerticalSlider(const Rect& position, float value, float topValue, float bottomValue, GUIStyle* slider,
                                GUIStyle* thumb);
    static float HorizontalScrollbar(const Rect& position, float value, float size, float leftValue, float rightValue);
    // Compared with a slider there is an extra size straight after value. Turning a slider call
    // into a scroll bar call without adding it shifts the later numbers by one place.
    static float HorizontalScrollbar(const Rect& position, float value, float size, float leftValue, float rightValue,
                                     GUIStyle* style);
    static float VerticalScrollbar(const Rect& position, float value, float size, float topValue, float bottomValue);
    static float VerticalScrollbar(const Rect& position, float value, float size, float topValue, float bottomValue,
                                   GUIStyle* style);
    // Serves both directions through the horizontal flag and expects the id from its caller,
    // whereas Scroller below has no id parameter.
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
    // A literal 0 as third argument is an int and selects this form; nullptr selects the style
    // form below.
    static std::string TextField(const Rect& position, const std::string& text, int maxLength);
    static std::string TextField(const Rect& position, const std::string& text, GUIStyle* style);
    static std::string TextField(const Rect& position, const std::string& text, int maxLength, GUIStyle* style);
    // The mask is a single UTF-16 unit, so a character that needs a surrogate pair cannot be used
    // as one.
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
    // Returns nothing; the edited text comes back through content, which is why it is not const
    // here as it is for labels and buttons. An absent secureText means an ordinary field, which
    // optional keeps distinct from a password that is still empty.
    static void DoTextField(const Rect& position, int id, GUIContent* content, bool multiline, int maxLength,
                            GUIStyle* style, const std::optional<std::string>& secureText = std::nullopt,
                            char16_t maskChar = 0);
    static void HandleTextFieldEventForTouchscreen(const Rect& position, int id, GUIContent* content, bool multiline,
                                                   int maxLength, GUIStyle* style,
                                                   const std::optional<std::string>& secureText, char16_t maskChar,
                                                   TextEditor* editor);
    // Receives neither secureText nor maskChar, unlike the touchscreen path, so it has only
    // content to work on.
    static void HandleTextFieldEventForDesktop(const Rect& position, int id, GUIContent* content, bool multiline,
                                               int maxLength, GUIStyle* style, TextEditor* editor);
    // The mask on the events that draw or place the caret, the password itself on the others.
    static std::string PasswordFieldGetStrToShow(const std::string& password, char16_t mask);

    // ---- the shared parts of the controls ----
    static void DoLabel(const Rect& position, const GUIContent* content, GUIStyle* style);
    static bool DoButton(const Rect& position, const GUIContent* content, GUIStyle* style);
    static bool DoToggle(const Rect& position, int id, bool value, const GUIContent* content, GUIStyle* style);
    static bool DoRepeatButton(const Rect& position, const GUIContent* content, GUIStyle* style, FocusType focusType);
    // Takes contents as GUIContent references only, so lists of strings or textures must be
    // converted first. The separate first, middle and last styles let the ends of a row look
    // different from the buttons between them.
    static int DoButtonGrid(const Rect& position, int selected, const std::vector<ScriptRef<GUIContent>>& contents,
                            int xCount, GUIStyle* style, GUIStyle* firstStyle, GUIStyle* midStyle, GUIStyle* lastStyle);
    // The style pointers are references and can be replaced, so pass variables of your own and use
    // their values after the call. The three strings are read only.
    static void FindStyles(GUIStyle*& style, GUIStyle*& firstStyle, GUIStyle*& midStyle, GUIStyle*& lastStyle,
                           const std::string& first, const std::string& mid, const std::string& last);
    static int CalcTotalHorizSpacing(int xCount, GUIStyle* style, GUIStyle* firstStyle, GUIStyle* midStyle,
                                     GUIStyle* lastStyle);
    // Returns the rectangles in item order, and GetButtonGridMouseSelection answers with a
    // position in that list. Sorting or filtering between the two calls would select the wrong
    // item.
    static std::vector<Rect> CalcMouseRects(const Rect& position, int count, int xCount, float elemWidth,
                                            float elemHeight, GUIStyle* style, GUIStyle* firstStyle, GUIStyle* midStyle,
                                            GUIStyle* lastStyle, bool addBorders);
    static int GetButtonGridMouseSelection(const std::vector<Rect>& buttonRects, const Vector2& mousePos,
                                           bool findNearest);

    // The control-id hints, one per control kind.
    static int BoxHint();
    static int RepeatButtonHint();
    static int ToggleHint();
    // Toolbar and SelectionGrid have no hints of their own; this one stands for the button grid.
    static int ButtonGridHint();

    static void Register();
    // The static state lasts as long as the process, so without a reset one test would see what
    // the previous one left behind.
    static void ResetForTests();

private:
    static GUIStyle* SkinStyle(int which);
    static void DrawTextureRecord(const InternalDrawTextureArguments& arguments);

    // Inline statics are defined right here, one object shared by every file that includes the
    // header, so a second definition in a source file would be an error.
    static inline Rect s_TooltipRect;
    // Starts at the time of program start-up, so the deadline has already passed when a user first
    // holds an arrow and the first step does not have to wait.
    static inline std::chrono::steady_clock::time_point s_NextScrollStepTime = std::chrono::steady_clock::now();
    static inline int s_ScrollTroughSide = 0;
};
} // namespace OrvaneEngine
