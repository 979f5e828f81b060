// Scroll views: a clip area over a larger content rectangle, offset by the scroll position,
// with scroll bars where the content does not fit, and wheel scrolling that the view takes up
// on its next pass.
#include "scripting-api/Event.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUIClip.h"
#include "scripting-api/GUILayoutEntry.h"
#include "scripting-api/GUILayoutUtility.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/Types.h"

#include <algorithm>
#include <cmath>

namespace OrvaneEngine
{
namespace
{
// One wheel unit scrolls this many points.
constexpr float kScrollWheelStep = 20.0f;

// The three ids a scroll bar takes, kept on events where the bar is not drawn so that the
// controls after the view keep their ids.
void TakeScrollbarIDs()
{
    // The returned ids are dropped; the calls matter only for the ids they use up, so their
    // number, hints and order must stay in step with a drawn bar.
    GUIUtility::GetControlID(GUI::SliderHint(), FocusType::Passive);
    GUIUtility::GetControlID(GUI::RepeatButtonHint(), FocusType::Passive);
    GUIUtility::GetControlID(GUI::RepeatButtonHint(), FocusType::Passive);
}

float BarThickness(GUIStyle& bar, bool horizontal)
{
    // The margin counted is the one between the bar and the content: top for a horizontal bar,
    // left for a vertical one. A fixed height of 15 with a top margin of 1 takes 16 points from
    // the clip.
    return horizontal ? bar.get_fixedHeight() + float(bar.m_Native.m_Margin.m_Top)
                      : bar.get_fixedWidth() + float(bar.m_Native.m_Margin.m_Left);
}
} // namespace

Vector2 GUI::BeginScrollView(const Rect& position, const Vector2& scrollPosition, const Rect& viewRect)
{
    return BeginScrollView(position, scrollPosition, viewRect, false, false);
}

Vector2 GUI::BeginScrollView(const Rect& position, const Vector2& scrollPosition, const Rect& viewRect,
                             bool alwaysShowHorizontal, bool alwaysShowVertical)
{
    return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                           SkinStyle(GUISkin::kHorizontalScrollbar), SkinStyle(GUISkin::kVerticalScrollbar));
}

Vector2 GUI::BeginScrollView(const Rect& position, const Vector2& scrollPosition, const Rect& viewRect,
                             GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar)
{
    return BeginScrollView(position, scrollPosition, viewRect, false, false, horizontalScrollbar, verticalScrollbar);
}

Vector2 GUI::BeginScrollView(const Rect& position, const Vector2& scrollPosition, const Rect& viewRect,
                             bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle* horizontalScrollbar,
                             GUIStyle* verticalScrollbar)
{
    return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                           horizontalScrollbar, verticalScrollbar, SkinStyle(GUISkin::kScrollView));
}

Vector2 GUI::DoBeginScrollView(const Rect& position, const Vector2& scrollPosition, const Rect& viewRect,
                               bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle* horizontalScrollbar,
                               GUIStyle* verticalScrollbar, GUIStyle* background)
{
    return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                           horizontalScrollbar, verticalScrollbar, background);
}

// The other overloads, DoBeginScrollView and the scope constructors all end up here. It settles
// the scroll position, decides which bars are needed, draws them and pushes the clip. Each call
// needs one EndScrollView, which pops both the state and the clip pushed here.
Vector2 GUI::BeginScrollView(const Rect& position, const Vector2& scrollPositionIn, const Rect& viewRect,
                             bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle* horizontalScrollbar,
                             GUIStyle* verticalScrollbar, GUIStyle* background)
{
    GUIUtility::CheckOnGUI();
    GUIStyle* none = GUIStyle::get_none();
    // A null style becomes the shared none style, so the code below can test for "no bar" by
    // comparing addresses. The two cases differ later: without a style the view can still scroll,
    // it just has no bar.
    GUIStyle& hbar = *(horizontalScrollbar != nullptr ? horizontalScrollbar : none);
    GUIStyle& vbar = *(verticalScrollbar != nullptr ? verticalScrollbar : none);
    GUIStyle& back = *(background != nullptr ? background : none);
    // The id is taken on every event, because the state that carries a wheel scroll over to the
    // next pass is looked up by it.
    const int id = GUIUtility::GetControlID(ScrollViewHint(), FocusType::Passive);
    ScrollViewState& state = *GUIUtility::GetStateObject<ScrollViewState>(id);
    Vector2 scrollPosition = scrollPositionIn;
    // A wheel scroll left by EndScrollView overrides the caller's position once. Clearing the flag
    // hands control back to the caller's value on the pass after that.
    if (state.pendingScroll)
    {
        scrollPosition = state.scrollPosition;
        state.pendingScroll = false;
    }
    state.position = position;
    // The bars below change only the local scrollPosition, so a wheel step in EndScrollView starts
    // from the position this pass came in with.
    state.scrollPosition = scrollPosition;
    state.viewRect = viewRect;
    // Starts at the full size of the view and is reduced below for each bar that is needed.
    // EndScrollView uses its size to limit wheel scrolling.
    state.visibleRect = Rect(viewRect.m_XMin, viewRect.m_YMin, position.m_Width, position.m_Height);
    ScrollViewStates().Push(&state);

    Rect clip = position;
    const EventType type = GUILayoutUtility::CurrentEventType();
    if (type == EventType::Layout)
    {
        // The ids the two bars take on other events.
        TakeScrollbarIDs();
        // The second set stands for the vertical bar. Leaving it out would shift the ids of the
        // controls that follow between the layout event and the others.
        TakeScrollbarIDs();
    }
    else if (type != EventType::Used)
    {
        bool needsHorizontal = alwaysShowHorizontal;
        bool needsVertical = alwaysShowVertical;
        // Shared by the two places that can call for the horizontal bar: the direct test and the
        // second test after the vertical bar has taken its width.
        const auto addHorizontal = [&]
        {
            state.visibleRect.m_Height =
                position.m_Height - hbar.get_fixedHeight() + float(hbar.m_Native.m_Margin.m_Top);
            clip.m_Height -= BarThickness(hbar, true);
            needsHorizontal = true;
        };
        // The horizontal test comes first because its bar costs height, which the vertical test
        // then reads. With a 200 by 100 position, 16-point bars and 300 by 90 content, the clip
        // height drops to 84, and since 90 is more than 84 the vertical bar is needed too.
        if (needsHorizontal || viewRect.m_Width > clip.m_Width)
            addHorizontal();
        // The chain can also run the other way. In the same 200 by 100 position, 190 by 120
        // content fits in width at first; the vertical bar cuts the clip to 184, and 190 no longer
        // fits, so the horizontal bar is added.
        if (needsVertical || viewRect.m_Height > clip.m_Height)
        {
            state.visibleRect.m_Width = position.m_Width - vbar.get_fixedWidth() + float(vbar.m_Native.m_Margin.m_Left);
            clip.m_Width -= BarThickness(vbar, false);
            needsVertical = true;
            // The vertical bar narrows the view, which may now need the horizontal one too.
            if (!needsHorizontal && viewRect.m_Width > clip.m_Width)
                addHorizontal();
        }
        if (type == EventType::Repaint && &back != none)
        {
            const Event* current = Event::get_current();
            const bool hover = current != nullptr && position.Contains(current->get_mousePosition());
            back.Draw(position, hover, false, needsHorizontal && needsVertical, false);
        }
        // The bar lies on the bottom edge but is only as wide as the clip, so it stops short of
        // the vertical bar. Capping the thumb size at the content width keeps it within the range
        // when the bar is forced on for content that fits.
        if (needsHorizontal && &hbar != none)
            scrollPosition.x = HorizontalScrollbar(Rect(position.m_XMin, position.get_yMax() - hbar.get_fixedHeight(),
                                                        clip.m_Width, hbar.get_fixedHeight()),
                                                   scrollPosition.x, std::min(clip.m_Width, viewRect.m_Width), 0.0f,
                                                   viewRect.m_Width, &hbar);
        else
        {
            TakeScrollbarIDs();
            // With a real style, no bar means the content fits, so the position returns to 0.
            // Without a style the content may still overflow, so the position is kept within the
            // overflow: 300 points of content in a 200-point view allow 0 to 100, and 140 becomes
            // 100.
            scrollPosition.x = &hbar != none
                                   ? 0.0f
                                   : GUILayoutEntry::ClampMinFirst(scrollPosition.x, 0.0f,
                                                                   std::max(viewRect.m_Width - position.m_Width, 0.0f));
        }
        // Placed just right of the already narrowed clip and as tall as it, so it ends above the
        // horizontal bar.
        if (needsVertical && &vbar != none)
            scrollPosition.y = VerticalScrollbar(Rect(clip.get_xMax() + float(vbar.m_Native.m_Margin.m_Left),
                                                      clip.m_YMin, vbar.get_fixedWidth(), clip.m_Height),
                                                 scrollPosition.y, std::min(clip.m_Height, viewRect.m_Height), 0.0f,
                                                 viewRect.m_Height, &vbar);
        else
        {
            TakeScrollbarIDs();
            scrollPosition.y =
                &vbar != none ? 0.0f
                              : GUILayoutEntry::ClampMinFirst(scrollPosition.y, 0.0f,
                                                              std::max(viewRect.m_Height - position.m_Height, 0.0f));
        }
    }
    // The offset puts the scrolled point of viewRect at the clip's top left corner: a scroll of 30
    // with viewRect starting at 10 gives -40. Rounding keeps the content on whole points. The push
    // happens on every event type, since EndScrollView pops without a test.
    GUIClip::Push(clip,
                  Vector2(std::nearbyint(-scrollPosition.x - viewRect.m_XMin),
                          std::nearbyint(-scrollPosition.y - viewRect.m_YMin)),
                  Vector2(0.0f, 0.0f), false);
    return scrollPosition;
}

void GUI::EndScrollView()
{
    EndScrollView(true);
}

void GUI::EndScrollView(bool handleScrollWheel)
{
    GUIUtility::CheckOnGUI();
    OrvaneEngineInternal::GenericStack& states = ScrollViewStates();
    ScriptRef<ScrollViewState> state(dynamic_cast<ScrollViewState*>(states.Peek()));
    // The clip goes first, so the mouse test below runs under the same clip as the hover test in
    // BeginScrollView. Both pops come before the early return, which keeps nested views balanced
    // whatever the event is.
    GUIClip::Pop();
    states.Pop();
    Event* current = Event::get_current();
    if (!handleScrollWheel || state == nullptr || current == nullptr ||
        GUILayoutUtility::CurrentEventType() != EventType::ScrollWheel ||
        !state->position.Contains(current->get_mousePosition()))
        return;
    const Vector2 delta = current->get_delta();
    // A delta of 3 moves 60 points. From 50, with 300 points of content and 200 visible, that
    // would be 110, and the limit makes it 100.
    state->scrollPosition.x = GUILayoutEntry::ClampMinFirst(state->scrollPosition.x + delta.x * kScrollWheelStep, 0.0f,
                                                            state->viewRect.m_Width - state->visibleRect.m_Width);
    state->scrollPosition.y = GUILayoutEntry::ClampMinFirst(state->scrollPosition.y + delta.y * kScrollWheelStep, 0.0f,
                                                            state->viewRect.m_Height - state->visibleRect.m_Height);
    // BeginScrollView has already returned this pass's position to the caller, so the new one
    // waits in the state for the next call.
    state->pendingScroll = true;
    // Consuming the event keeps an enclosing view, whose EndScrollView runs later, from scrolling
    // on the same wheel step.
    current->Use();
}

// ---- the scope ----

GUI::ScrollViewScope::ScrollViewScope(const Rect& position, const Vector2& scroll, const Rect& viewRect)
{
    // Holds the position the view really used, after any pending wheel scroll and bar movement;
    // the caller should pass it in again on the next pass.
    scrollPosition = BeginScrollView(position, scroll, viewRect);
}
GUI::ScrollViewScope::ScrollViewScope(const Rect& position, const Vector2& scroll, const Rect& viewRect,
                                      bool alwaysShowHorizontal, bool alwaysShowVertical)
{
    scrollPosition = BeginScrollView(position, scroll, viewRect, alwaysShowHorizontal, alwaysShowVertical);
}
GUI::ScrollViewScope::ScrollViewScope(const Rect& position, const Vector2& scroll, const Rect& viewRect,
                                      GUIStyle* horizontalScrollbar, GUIStyle* verticalScrollbar)
{
    scrollPosition = BeginScrollView(position, scroll, viewRect, horizontalScrollbar, verticalScrollbar);
}
GUI::ScrollViewScope::ScrollViewScope(const Rect& position, const Vector2& scroll, const Rect& viewRect,
                                      bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle* horizontalScrollbar,
                                      GUIStyle* verticalScrollbar)
{
    scrollPosition = BeginScrollView(position, scroll, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                                     horizontalScrollbar, verticalScrollbar);
}
GUI::ScrollViewScope::ScrollViewScope(const Rect& position, const Vector2& scroll, const Rect& viewRect,
                                      bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle* horizontalScrollbar,
                                      GUIStyle* verticalScrollbar, GUIStyle* background)
{
    scrollPosition = BeginScrollView(position, scroll, viewRect, alwaysShowHorizontal, alwaysShowVertical,
                                     horizontalScrollbar, verticalScrollbar, background);
}
void GUI::ScrollViewScope::CloseScope()
{
    // The flag is read only at closing, so it can still be changed while the scope is open.
    EndScrollView(handleScrollWheel);
}
} // namespace OrvaneEngine
