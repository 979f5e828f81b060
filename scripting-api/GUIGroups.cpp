// The containers of the immediate-mode GUI: groups and clips, the state of scroll views and
// their scroll requests, windows (the registry and its order are the native GUI state's), and
// the scopes that end a container when disposed.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Event.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUIClip.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUIConversions.h"
#include "scripting-api/GUILayoutGroup.h"
#include "scripting-api/GUILayoutUtility.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/Types.h"

#include <cmath>
#include <limits>

namespace OrvaneEngine
{
namespace
{
// FNV-1a of a fixed name, as the other control hints.
constexpr int ContainerHintOf(const char* name)
{
    // Unsigned arithmetic lets the multiply wrap modulo 2 to the 32nd, which is well defined even
    // when the compiler evaluates it.
    uint32_t hash = 2166136261u;
    // The bytes are widened as unsigned char, because plain char is signed on some platforms and a
    // byte above 127 would then change the hash.
    for (const char* c = name; *c != 0; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    // A hash with its top bit set comes out as a negative int, so a hint may be negative.
    return static_cast<int>(hash);
}

EventType ContainerEventType()
{
    return GUILayoutUtility::CurrentEventType();
}

// With no current event the position is (0, 0), so callers need no null check of their own.
Vector2 ContainerMousePosition()
{
    const Event* current = Event::get_current();
    return current != nullptr ? current->get_mousePosition() : Vector2(0.0f, 0.0f);
}
} // namespace

// The hash is worked out on the first call and kept. Every group passes this same hint, so it
// marks the kind of control, not a single group.
int GUI::GroupHint()
{
    static const int s_Hint = ContainerHintOf("orvane.gui.group");
    return s_Hint;
}

int GUI::ScrollViewHint()
{
    static const int s_Hint = ContainerHintOf("orvane.gui.scroll-view");
    return s_Hint;
}

// ---- groups and clips ----

void GUI::BeginGroup(const Rect& position)
{
    // The short overloads fill in what is missing with the shared none content or none style, and
    // all meet in the overload that takes a content and a style.
    BeginGroup(position, GUIContent::get_none(), GUIStyle::get_none());
}
void GUI::BeginGroup(const Rect& position, const std::string& text)
{
    BeginGroup(position, GUIContent::Temp(text), GUIStyle::get_none());
}
void GUI::BeginGroup(const Rect& position, const ObjectRef<Texture>& image)
{
    BeginGroup(position, GUIContent::Temp(image), GUIStyle::get_none());
}
void GUI::BeginGroup(const Rect& position, const GUIContent* content)
{
    BeginGroup(position, content, GUIStyle::get_none());
}
void GUI::BeginGroup(const Rect& position, GUIStyle* style)
{
    BeginGroup(position, GUIContent::get_none(), style);
}
void GUI::BeginGroup(const Rect& position, const std::string& text, GUIStyle* style)
{
    BeginGroup(position, GUIContent::Temp(text), style);
}
void GUI::BeginGroup(const Rect& position, const ObjectRef<Texture>& image, GUIStyle* style)
{
    BeginGroup(position, GUIContent::Temp(image), style);
}
// Opens a group: draws its background or takes the mouse over it, then pushes a clip so that what
// follows is placed from the group's corner. It needs a matching EndGroup, also when nothing was
// drawn.
void GUI::BeginGroup(const Rect& position, const GUIContent* content, GUIStyle* style)
{
    GUIUtility::CheckOnGUI();
    // The id is requested before the event type is looked at, so the request falls at the same
    // place in the sequence on every event. Asking for it only on Repaint would shift the ids of
    // the controls after it.
    const int id = GUIUtility::GetControlID(GroupHint(), FocusType::Passive);
    // Null becomes the shared none object here, so the test by address below treats a null and a
    // none argument alike.
    if (content == nullptr)
        content = GUIContent::get_none();
    if (style == nullptr)
        style = GUIStyle::get_none();
    // The comparison is by address, so a content object other than the shared none counts even if
    // it holds nothing. A group with neither content nor style draws nothing and leaves the mouse
    // to whatever lies beneath.
    if (content != GUIContent::get_none() || style != GUIStyle::get_none())
    {
        if (ContainerEventType() == EventType::Repaint)
            style->Draw(position, content, id);
        else if (position.Contains(ContainerMousePosition()))
            GUIUtility::set_mouseUsed(true);
    }
    // The clip is pushed after the background is drawn, since position is given in the coordinates
    // of the enclosing clip. It is pushed on every event, so that EndGroup has something to pop
    // each time.
    GUIClip::Push(position, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), false);
}

// Pops the innermost clip, whoever pushed it, so groups and clips must be closed in the reverse
// order of their opening.
void GUI::EndGroup()
{
    GUIUtility::CheckOnGUI();
    GUIClip::Pop();
}

// A bare clip: unlike BeginGroup it takes no control id, draws nothing and never touches the
// mouse.
void GUI::BeginClip(const Rect& position, const Vector2& scrollOffset, const Vector2& renderOffset, bool resetOffset)
{
    GUIUtility::CheckOnGUI();
    GUIClip::Push(position, scrollOffset, renderOffset, resetOffset);
}

void GUI::BeginClip(const Rect& position)
{
    BeginClip(position, Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f), false);
}

void GUI::EndClip()
{
    GUIUtility::CheckOnGUI();
    GUIClip::Pop();
}

// ---- scroll view state and requests ----

OrvaneEngineInternal::GenericStack& GUI::ScrollViewStates()
{
    // One stack serves all callers. It is created on first use, and the static reference keeps it
    // alive from then on.
    static const ScriptRef<OrvaneEngineInternal::GenericStack> s_States(new OrvaneEngineInternal::GenericStack());
    return *s_States;
}

// Gives null when no scroll view is open, and also when the top entry is of another type. The
// count is tested first so that Peek is not called on an empty stack.
GUI::ScrollViewState* GUI::GetTopScrollView()
{
    OrvaneEngineInternal::GenericStack& states = ScrollViewStates();
    return states.get_Count() != 0 ? dynamic_cast<ScrollViewState*>(states.Peek()) : nullptr;
}

// Outside a scroll view the request is dropped without an error.
void GUI::ScrollTo(const Rect& position)
{
    if (ScrollViewState* top = GetTopScrollView())
        top->ScrollTo(position);
}

// Outside a scroll view the answer is false, the same as when the rectangle is already in view.
bool GUI::ScrollTowards(const Rect& position, float maxDelta)
{
    ScrollViewState* top = GetTopScrollView();
    return top != nullptr && top->ScrollTowards(position, maxDelta);
}

void GUI::ScrollViewState::ScrollTo(const Rect& pos)
{
    // No length exceeds infinity, so the step is never shortened and the whole distance is covered
    // at once.
    ScrollTowards(pos, std::numeric_limits<float>::infinity());
}

// Moves at most maxDelta towards showing pos. The result tells whether a scroll was needed when
// the call began, not whether the rectangle is in view afterwards, so a caller can repeat the call
// until it gives false.
bool GUI::ScrollViewState::ScrollTowards(const Rect& pos, float maxDelta)
{
    Vector2 v = ScrollNeeded(pos);
    // This compares a squared length: 0.0001 stands for a distance of 0.01, below which the
    // rectangle counts as reached.
    if (v.get_sqrMagnitude() < 0.0001f)
        return false;
    // A step of zero only asks the question: it reports that scrolling is needed and changes
    // neither scrollPosition nor pendingScroll.
    if (maxDelta == 0.0f)
        return true;
    // The step is shortened along its direction, not per axis: a need of (30, 40) has length 50,
    // and with a maxDelta of 10 it becomes (6, 8).
    if (v.get_magnitude() > maxDelta)
        v = v.get_normalized() * maxDelta;
    scrollPosition = scrollPosition + v;
    pendingScroll = true;
    return true;
}

// Works out the offset to add to scrollPosition so that pos comes into view, limited to what the
// content allows. With a 100 high view, content 300 high from 0 and no scroll so far, a rectangle
// from 150 to 170 ends 70 below the view, so y is 70.
Vector2 GUI::ScrollViewState::ScrollNeeded(const Rect& pos) const
{
    // The visible rectangle is moved by the scroll position, so that it can be compared with pos
    // in the coordinates of the content.
    Rect visible = visibleRect;
    visible.m_XMin += scrollPosition.x;
    visible.m_YMin += scrollPosition.y;
    Rect r = pos;
    // A rectangle larger than the view is brought in around its centre.
    if (r.m_Width > visibleRect.m_Width)
    {
        // For example, a width of 300 in a view of 100 moves the left edge by 100 and keeps 100,
        // the middle third.
        r.m_XMin += (r.m_Width - visibleRect.m_Width) * 0.5f;
        r.m_Width = visibleRect.m_Width;
    }
    if (r.m_Height > visibleRect.m_Height)
    {
        r.m_YMin += (r.m_Height - visibleRect.m_Height) * 0.5f;
        r.m_Height = visibleRect.m_Height;
    }
    Vector2 needed(0.0f, 0.0f);
    // After the shrinking above the rectangle is no larger than the view, so it can stick out on
    // one side of an axis at most, and one branch per axis is enough.
    if (r.get_xMax() > visible.get_xMax())
        needed.x += r.get_xMax() - visible.get_xMax();
    else if (r.get_xMin() < visible.get_xMin())
        needed.x -= visible.get_xMin() - r.get_xMin();
    if (r.get_yMax() > visible.get_yMax())
        needed.y += r.get_yMax() - visible.get_yMax();
    else if (r.get_yMin() < visible.get_yMin())
        needed.y -= visible.get_yMin() - r.get_yMin();
    // Content smaller than the view is treated as being as large as the view. The range below then
    // shrinks to a single position, the content's own start, instead of turning negative.
    Rect content = viewRect;
    content.m_Width = std::max(content.m_Width, visibleRect.m_Width);
    content.m_Height = std::max(content.m_Height, visibleRect.m_Height);
    // The bounds are relative to the present scroll. With content 300 wide from 0, a view of 100
    // and a scroll of 150, the range is -150 to 50, so a need of 70 becomes 50. The inner max
    // keeps the upper bound from falling below the lower through rounding, as std::clamp requires.
    needed.x = std::clamp(
        needed.x, content.get_xMin() - scrollPosition.x,
        std::max(content.get_xMin() - scrollPosition.x, content.get_xMax() - visibleRect.m_Width - scrollPosition.x));
    needed.y = std::clamp(
        needed.y, content.get_yMin() - scrollPosition.y,
        std::max(content.get_yMin() - scrollPosition.y, content.get_yMax() - visibleRect.m_Height - scrollPosition.y));
    return needed;
}

// ---- windows ----

Rect GUI::Window(int id, const Rect& clientRect, WindowFunction* func, const std::string& text)
{
    // Overloads without a style take the window style of the skin current at this call, and the
    // title is wrapped into a content.
    return Window(id, clientRect, func, GUIContent::Temp(text), SkinStyle(GUISkin::kWindow));
}
Rect GUI::Window(int id, const Rect& clientRect, WindowFunction* func, const ObjectRef<Texture>& image)
{
    return Window(id, clientRect, func, GUIContent::Temp(image), SkinStyle(GUISkin::kWindow));
}
Rect GUI::Window(int id, const Rect& clientRect, WindowFunction* func, const GUIContent* content)
{
    return Window(id, clientRect, func, content, SkinStyle(GUISkin::kWindow));
}
Rect GUI::Window(int id, const Rect& clientRect, WindowFunction* func, const std::string& text, GUIStyle* style)
{
    return Window(id, clientRect, func, GUIContent::Temp(text), style);
}
Rect GUI::Window(int id, const Rect& clientRect, WindowFunction* func, const ObjectRef<Texture>& image, GUIStyle* style)
{
    return Window(id, clientRect, func, GUIContent::Temp(image), style);
}
// The skin current at the declaration is passed along with the window, and CallWindowDelegate
// later sets it for the window's contents.
Rect GUI::Window(int id, const Rect& clientRect, WindowFunction* func, const GUIContent* title, GUIStyle* style)
{
    GUIUtility::CheckOnGUI();
    return DoWindow(id, clientRect, func, title, style, get_skin(), true);
}

Rect GUI::ModalWindow(int id, const Rect& clientRect, WindowFunction* func, const std::string& text)
{
    return ModalWindow(id, clientRect, func, GUIContent::Temp(text), SkinStyle(GUISkin::kWindow));
}
Rect GUI::ModalWindow(int id, const Rect& clientRect, WindowFunction* func, const ObjectRef<Texture>& image)
{
    return ModalWindow(id, clientRect, func, GUIContent::Temp(image), SkinStyle(GUISkin::kWindow));
}
Rect GUI::ModalWindow(int id, const Rect& clientRect, WindowFunction* func, const GUIContent* content)
{
    return ModalWindow(id, clientRect, func, content, SkinStyle(GUISkin::kWindow));
}
Rect GUI::ModalWindow(int id, const Rect& clientRect, WindowFunction* func, const std::string& text, GUIStyle* style)
{
    return ModalWindow(id, clientRect, func, GUIContent::Temp(text), style);
}
Rect GUI::ModalWindow(int id, const Rect& clientRect, WindowFunction* func, const ObjectRef<Texture>& image,
                      GUIStyle* style)
{
    return ModalWindow(id, clientRect, func, GUIContent::Temp(image), style);
}
Rect GUI::ModalWindow(int id, const Rect& clientRect, WindowFunction* func, const GUIContent* content, GUIStyle* style)
{
    GUIUtility::CheckOnGUI();
    return DoModalWindow(id, clientRect, func, content, style, get_skin());
}

Rect GUI::DoWindow(int id, const Rect& clientRect, WindowFunction* func, const GUIContent* title, GUIStyle* style,
                   GUISkin* skin, bool forceRectOnLayout)
{
    ::GUIContent native = NativeGUIContent(title);
    return GUIRectToScript(IMGUI::DoWindow(GetGUIState(), id, GUIRectToNative(clientRect), func, native, style, skin,
                                           forceRectOnLayout, false));
}

Rect GUI::DoModalWindow(int id, const Rect& clientRect, WindowFunction* func, const GUIContent* content,
                        GUIStyle* style, GUISkin* skin)
{
    ::GUIContent native = NativeGUIContent(content);
    // The last flag is what makes the window modal; otherwise the call matches that of a plain
    // window whose rectangle is forced on layout.
    return GUIRectToScript(
        IMGUI::DoWindow(GetGUIState(), id, GUIRectToNative(clientRect), func, native, style, skin, true, true));
}

void GUI::DragWindow(const Rect& position)
{
    IMGUI::DragWindow(GetGUIState(), GUIRectToNative(position));
}

void GUI::DragWindow()
{
    // The rectangle starts at the window's corner and reaches 10000 each way, so a window up to
    // that size can be dragged by any part of it.
    DragWindow(Rect(0.0f, 0.0f, 10000.0f, 10000.0f));
}

void GUI::BringWindowToFront(int windowID)
{
    IMGUI::BringWindowToFront(GetGUIState(), windowID);
}

void GUI::BringWindowToBack(int windowID)
{
    IMGUI::BringWindowToBack(GetGUIState(), windowID);
}

void GUI::FocusWindow(int windowID)
{
    IMGUI::FocusWindow(GetGUIState(), windowID);
}

void GUI::UnfocusWindow()
{
    // The id -1 stands for no window.
    IMGUI::FocusWindow(GetGUIState(), -1);
}

namespace
{
// The caller's layout state, kept across a window pass that selects the windows' own trees.
struct SavedLayoutState
{
    // Only the references are copied, not the trees. They keep the caller's groups alive while the
    // pass points the cache at other ones.
    SavedLayoutState()
    {
        GUILayoutUtility::LayoutCache& current = GUILayoutUtility::Current();
        topLevel = current.topLevel;
        groupStack = current.groupStack;
        freeGroups = current.freeGroups;
    }
    void Restore() const
    {
        // The cache is looked up again instead of being remembered, so the saved references go
        // into whichever one is current after the pass.
        GUILayoutUtility::LayoutCache& current = GUILayoutUtility::Current();
        current.topLevel = topLevel;
        current.groupStack = groupStack;
        current.freeGroups = freeGroups;
    }
    ScriptRef<GUILayoutGroup> topLevel;
    ScriptRef<OrvaneEngineInternal::GenericStack> groupStack;
    ScriptRef<GUILayoutGroup> freeGroups;
};
} // namespace

// The two parameters are ignored. Layout state and matrix are saved before the windows run and put
// back after, as the window functions may change both.
void GUI::BeginWindows(int, int)
{
    const SavedLayoutState saved;
    const Matrix4x4 matrix = get_matrix();
    IMGUI::BeginWindows(GetGUIState(), false, true);
    set_matrix(matrix);
    saved.Restore();
}

void GUI::EndWindows()
{
    const SavedLayoutState saved;
    IMGUI::EndWindows(GetGUIState(), true);
    saved.Restore();
}

namespace
{
// A window's function may end inside its scroll views, or throw (ExitGUI among others): what it
// opened is closed and the caller's skin comes back either way, so the next window and the
// script that declared it carry on as they were.
class WindowPassGuard
{
public:
    // The number of open scroll views is the mark to return to. The guard must exist before the
    // window's skin is set, or it would save that skin instead of the caller's.
    WindowPassGuard() : m_Skin(GUI::get_skin()), m_OpenScrollViews(GUI::ScrollViewStates().get_Count()) {}
    ~WindowPassGuard()
    {
        OrvaneEngineInternal::GenericStack& views = GUI::ScrollViewStates();
        // Only views above the mark are dropped; those the caller had open before the window stay.
        while (views.get_Count() > m_OpenScrollViews)
            views.Pop();
        // Nothing may leave a destructor: an exception here would end the program, above all while
        // another one is already unwinding.
        try
        {
            GUI::set_skin(m_Skin.Get());
        }
        catch (...)
        {
            ErrorString("GUI window: the skin of the window's caller could not be restored.");
        }
    }
    // A copy would close the views and restore the skin a second time.
    WindowPassGuard(const WindowPassGuard&) = delete;
    WindowPassGuard& operator=(const WindowPassGuard&) = delete;

private:
    ScriptRef<GUISkin> m_Skin;
    int m_OpenScrollViews;
};
} // namespace

// Runs one window for the current event: selects its layout tree, sets up its layout group on
// Layout, switches to its skin, draws its frame on Repaint and then calls the script's function.
// The guard undoes the skin and the leftover scroll views on every way out.
void GUI::CallWindowDelegate(WindowFunction* func, int id, GUISkin* skin, int forceRect, float width, float height,
                             GUIStyle* style)
{
    GUILayoutUtility::SelectIDList(id, true);
    const WindowPassGuard guard;
    // The type is read once, because the function may use up the event and change its type. The
    // Layout step at the end must pair with the BeginWindow made for this same type.
    const EventType type = ContainerEventType();
    if (type == EventType::Layout)
    {
        if (forceRect != 0)
        {
            // A forced rectangle enters the layout as fixed width and height, so the contents
            // cannot resize the window.
            const GUILayoutOptionList options{GUILayoutOption(GUILayoutOption::Type::fixedWidth, width),
                                              GUILayoutOption(GUILayoutOption::Type::fixedHeight, height)};
            GUILayoutUtility::BeginWindow(id, style, &options);
        }
        else
            GUILayoutUtility::BeginWindow(id, style, nullptr);
    }
    set_skin(skin);
    // The window's own look: its background and title, under its contents. The clip area of
    // the window is open already, so the window fills it from its corner.
    if (type == EventType::Repaint && style != nullptr)
    {
        GUIState& state = GetGUIState();
        // Both the window registry and its current window can be missing, in which case the frame
        // is skipped and the contents still run.
        const IMGUI::GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows.get();
        if (IMGUI::GUIWindow* window = windows != nullptr ? windows->m_CurrentWindow : nullptr)
        {
            const Rectf local(0.0f, 0.0f, window->m_Position.width, window->m_Position.height);
            const bool hover = GUIRectContains(local, state.GetCurrentEvent().mousePosition);
            style->m_Native.Draw(state, local, window->m_Title, hover, false, windows->m_FocusedWindow == id, false);
        }
    }
    // If the function throws, the layout step below is skipped, while the guard still does its
    // work.
    if (func != nullptr)
        func->Invoke(id);
    if (type == EventType::Layout)
        GUILayoutUtility::Layout();
}

// ---- scopes ----

void GUI::Scope::Dispose()
{
    if (m_Disposed)
        return;
    // Marked before closing: if CloseScope throws, a later FinishScope does not try to close the
    // same container again.
    m_Disposed = true;
    // This reaches the derived scope's own CloseScope, so it has to happen while the derived
    // object still exists.
    CloseScope();
}

// The quiet way to close, for use where nothing may be thrown. A scope already disposed passes
// straight through; otherwise a failure to close is logged and swallowed.
void GUI::Scope::FinishScope() noexcept
{
    if (m_Disposed)
        return;
    try
    {
        if (m_HeldByReference)
            Debug::LogError(
                "A GUI scope was released without being disposed; it is closed now. Dispose every scope you begin.");
        Dispose();
    }
    catch (const MonoException& e)
    {
        ErrorString((std::string("Closing a GUI scope failed: ") + e.GetMessage()).c_str());
    }
    catch (const std::exception& e)
    {
        ErrorString((std::string("Closing a GUI scope failed: ") + e.what()).c_str());
    }
    catch (...)
    {
        ErrorString("Closing a GUI scope failed.");
    }
}

// If BeginGroup throws, the constructor does not finish and this scope's destructor never runs, so
// no EndGroup is made for a group that was not opened.
GUI::GroupScope::GroupScope(const Rect& position)
{
    BeginGroup(position);
}
GUI::GroupScope::GroupScope(const Rect& position, const std::string& text)
{
    BeginGroup(position, text);
}
GUI::GroupScope::GroupScope(const Rect& position, const ObjectRef<Texture>& image)
{
    BeginGroup(position, image);
}
GUI::GroupScope::GroupScope(const Rect& position, const GUIContent* content)
{
    BeginGroup(position, content);
}
GUI::GroupScope::GroupScope(const Rect& position, GUIStyle* style)
{
    BeginGroup(position, style);
}
GUI::GroupScope::GroupScope(const Rect& position, const std::string& text, GUIStyle* style)
{
    BeginGroup(position, text, style);
}
GUI::GroupScope::GroupScope(const Rect& position, const ObjectRef<Texture>& image, GUIStyle* style)
{
    BeginGroup(position, image, style);
}
void GUI::GroupScope::CloseScope()
{
    EndGroup();
}

// Opens a clip without scroll or render offset, paired with EndClip.
GUI::ClipScope::ClipScope(const Rect& position)
{
    BeginClip(position);
}
void GUI::ClipScope::CloseScope()
{
    EndClip();
}

void GUI::RegisterContainers()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    MonoClass* gui = ManagedClassBuilder(image, "OrvaneEngine", "GUI");
    ManagedClassBuilder(image, "OrvaneEngine", "WindowFunction")
        .Parent(mono_orvane_defaults().objectClass)
        .NestedIn(gui)
        .Sealed()
        .CppType<WindowFunction>()
        .Method<&WindowFunction::Invoke>("Invoke");
    constexpr uint32_t kStatic = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC;
    // Registered under its name as a public static method, which makes it callable through the
    // managed runtime. The name is a plain string, so renaming the C++ method does not change it.
    ManagedClassBuilder(gui).Method<&GUI::CallWindowDelegate>("CallWindowDelegate", kStatic);
}
} // namespace OrvaneEngine
