/*
 * Runs automatic layout as a recording followed by replays. On a layout event, Begin or
 * BeginWindow starts fresh trees, the reserving calls add entries and return placeholder
 * rectangles, and a layout pass then places everything. On later events the same calls walk the
 * recorded entries in order and return their placed rectangles, so a script must make matching
 * calls on each event. A shared current cache points at the trees of the owner or window being
 * processed, and its group stack tracks which group is open.
 */
#include "scripting-api/GUILayoutUtility.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "scripting-api/Event.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUIConversions.h"
#include "scripting-api/GUILayoutGroup.h"
#include "scripting-api/GUILayoutSizers.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/Screen.h"

#include <algorithm>
#include <typeindex>
#include <unordered_map>

namespace OrvaneEngine
{
namespace
{
// The trees kept for one owner between its events. The flag is taken once, when the trees are
// made, so an ID that named no object then is not later mistaken for a destroyed one.
struct LayoutOwnerCache
{
    ScriptRef<GUILayoutUtility::LayoutCache> cache;
    // An owner that was a live object when its trees were made is dropped once it is gone.
    bool ownerWasObject = false;
};

std::unordered_map<int, LayoutOwnerCache>& LayoutCaches()
{
    // Built on the first call, so it does not depend on the order in which static objects are
    // initialised.
    static std::unordered_map<int, LayoutOwnerCache> s_Caches;
    return s_Caches;
}

// Kept apart from the owners' map, so a window ID that equals some owner's instance ID does not
// share its trees.
std::unordered_map<int, ScriptRef<GUILayoutUtility::LayoutCache>>& WindowCaches()
{
    static std::unordered_map<int, ScriptRef<GUILayoutUtility::LayoutCache>> s_Caches;
    return s_Caches;
}

// A cache of its own, not an entry of either map. SelectIDList points it at the selected trees,
// and opening a group moves only its topLevel, so the stored cache still names the root when it is
// selected next.
ScriptRef<GUILayoutUtility::LayoutCache>& CurrentCache()
{
    static ScriptRef<GUILayoutUtility::LayoutCache> s_Current(new GUILayoutUtility::LayoutCache());
    return s_Current;
}

std::unordered_map<std::type_index, GUILayoutGroup* (*)()>& GroupFactories()
{
    static std::unordered_map<std::type_index, GUILayoutGroup* (*)()> s_Factories;
    return s_Factories;
}

ScriptRef<GUIStyle>& SpaceStyle()
{
    static ScriptRef<GUIStyle> s_Space;
    return s_Space;
}

// Behaviours come and go: the trees of destroyed ones are dropped whenever a new owner's
// trees are made, so the map holds the live owners and those that never were objects.
void DropTreesOfDestroyedOwners()
{
    auto& caches = LayoutCaches();
    for (auto it = caches.begin(); it != caches.end();)
    {
        // erase returns the following element, so the iterator is advanced in just one of the two
        // branches.
        if (it->second.ownerWasObject && ::Object::IDToPointer(it->first) == nullptr)
            it = caches.erase(it);
        else
            ++it;
    }
}

// Replaces a null style with the empty one, so that callers can use the result without a test.
GUIStyle* LayoutStyleOrNone(GUIStyle* style)
{
    return style != nullptr ? style : GUIStyle::get_none();
}

float ScreenWidthInPoints()
{
    // Layout works in points, not pixels: 1600 pixels at 2 pixels per point are 800.
    return float(Screen::get_width()) / GUIUtility::get_pixelsPerPoint();
}

float ScreenHeightInPoints()
{
    return float(Screen::get_height()) / GUIUtility::get_pixelsPerPoint();
}

GUILayoutGroup* LayoutAsGroup(MonoObject* object)
{
    // The cast also gives null for a null object, so an empty entry ends in the same exception as
    // one of the wrong type.
    auto* group = dynamic_cast<GUILayoutGroup*>(object);
    if (group == nullptr)
        throw System::InvalidCastException("GUILayout: the open group on the stack is not a layout group.");
    return group;
}

[[noreturn]] void ThrowMismatchedGroup()
{
    throw System::ArgumentException("GUILayout: a group was begun where the layout event recorded a control "
                                    "(mismatched LayoutGroup) when doing event type " +
                                    std::to_string(int(GUILayoutUtility::CurrentEventType())) + ".");
}

// The managed-facing forms of the window calls (rectangles through references).
void INTERNAL_CALL_Internal_GetWindowRect(int windowID, Rect* value)
{
    *value = GUILayoutUtility::Internal_GetWindowRect(windowID);
}

void INTERNAL_CALL_Internal_MoveWindow(int windowID, Rect* r)
{
    GUILayoutUtility::Internal_MoveWindow(windowID, *r);
}

void INTERNAL_CALL_GetWindowsBounds(Rect* value)
{
    *value = GUILayoutUtility::GetWindowsBounds();
}
} // namespace

// ---- caches ----

GUILayoutUtility::LayoutCache::LayoutCache()
    : topLevel(new GUILayoutGroup()), groupStack(new OrvaneEngineInternal::GenericStack()),
      freeGroups(new GUILayoutGroup())
{
    // The root lies at the bottom of the stack, so that closing the outermost group finds it
    // again.
    groupStack->Push(topLevel.Get());
}

// Shares the other cache's trees and stack instead of duplicating them; a group pushed through one
// is seen through the other.
GUILayoutUtility::LayoutCache::LayoutCache(const LayoutCache& other) : LayoutCache()
{
    topLevel = other.topLevel;
    groupStack = other.groupStack;
    freeGroups = other.freeGroups;
}

GUILayoutUtility::LayoutCache::~LayoutCache() = default;

GUILayoutUtility::LayoutCache& GUILayoutUtility::Current()
{
    return *CurrentCache();
}

// Finds or makes the trees of an owner or window and makes them current. The returned pointer is
// the stored cache, which StartTrees needs so that new trees are still there on the next event.
GUILayoutUtility::LayoutCache* GUILayoutUtility::SelectIDList(int instanceID, bool isWindow)
{
    LayoutCache* cache = nullptr;
    if (isWindow)
    {
        // The index operator inserts an empty slot for an unseen ID, which is filled just below.
        ScriptRef<LayoutCache>& slot = WindowCaches()[instanceID];
        if (slot == nullptr)
            slot = ScriptRef<LayoutCache>(new LayoutCache());
        cache = slot.Get();
    }
    else
    {
        auto found = LayoutCaches().find(instanceID);
        if (found == LayoutCaches().end())
        {
            DropTreesOfDestroyedOwners();
            // Whether the ID names a live object is recorded now, since it can no longer be told
            // once the object is gone.
            LayoutOwnerCache made{ScriptRef<LayoutCache>(new LayoutCache()),
                                  ::Object::IDToPointer(instanceID) != nullptr};
            found = LayoutCaches().emplace(instanceID, std::move(made)).first;
        }
        cache = found->second.cache.Get();
    }
    LayoutCache& current = Current();
    current.topLevel = cache->topLevel;
    current.groupStack = cache->groupStack;
    current.freeGroups = cache->freeGroups;
    return cache;
}

// Gives the stored cache and the current one the same new root, stack and free-group container. If
// only the current one were changed, the next event would select the old trees and replay entries
// that no longer match.
void GUILayoutUtility::StartTrees(LayoutCache& cache)
{
    LayoutCache& current = Current();
    ScriptRef<GUILayoutGroup> root(new GUILayoutGroup());
    cache.topLevel = current.topLevel = root;
    // Emptied first, so that groups left open by an earlier event cannot stay beneath the new
    // root.
    cache.groupStack->Clear();
    cache.groupStack->Push(root.Get());
    current.groupStack = cache.groupStack;
    ScriptRef<GUILayoutGroup> container(new GUILayoutGroup());
    cache.freeGroups = current.freeGroups = container;
}

void GUILayoutUtility::Begin(int instanceID)
{
    LayoutCache* cache = SelectIDList(instanceID, false);
    // Other events keep the trees, because they read the rectangles recorded and placed by the
    // layout event.
    if (CurrentEventType() == EventType::Layout)
        StartTrees(*cache);
}

void GUILayoutUtility::BeginWindow(int windowID, GUIStyle* style, const GUILayoutOptionList* options)
{
    LayoutCache* cache = SelectIDList(windowID, true);
    if (CurrentEventType() != EventType::Layout)
        return;
    StartTrees(*cache);
    GUILayoutGroup& root = *cache->topLevel;
    root.set_style(LayoutStyleOrNone(style));
    // A window ID other than -1 sends the root to LayoutSingleGroup in the layout pass, instead of
    // fitting it to the screen.
    root.windowID = windowID;
    if (options != nullptr)
        root.ApplyOptions(options);
}

// ---- the layout passes ----

void GUILayoutUtility::Layout()
{
    LayoutCache& current = Current();
    GUILayoutGroup& root = *current.topLevel;
    if (root.windowID == -1)
    {
        // The root never gets more than its content wants, so stretching controls at the
        // root do not fill the screen.
        root.CalcWidth();
        // On a screen 800 points wide, content that wants at most 300 gets 300, and content that
        // wants 1000 gets 800.
        root.SetHorizontal(0.0f, std::min(ScreenWidthInPoints(), root.maxWidth));
        root.CalcHeight();
        root.SetVertical(0.0f, std::min(ScreenHeightInPoints(), root.maxHeight));
    }
    else
        LayoutSingleGroup(&root);
    // Free groups come after the main tree and do not affect its size.
    LayoutFreeGroup(current.freeGroups.Get());
}

// Hands the root the full screen size without the cap that Layout applies, so stretching controls
// can fill the window. Widths still come before heights, as some entries derive their height from
// the placed width.
void GUILayoutUtility::LayoutFromEditorWindow()
{
    LayoutCache& current = Current();
    GUILayoutGroup& root = *current.topLevel;
    root.CalcWidth();
    root.SetHorizontal(0.0f, ScreenWidthInPoints());
    root.CalcHeight();
    root.SetVertical(0.0f, ScreenHeightInPoints());
    LayoutFreeGroup(current.freeGroups.Get());
}

// Lays out the root at a width set by the caller and returns the minimum height of its content.
// The root may be placed taller than that, up to its maximum or the screen height. A window root
// is placed on its own and, like a missing root, returns 0.
float GUILayoutUtility::LayoutFromInspector(float width)
{
    LayoutCache& current = Current();
    GUILayoutGroup* root = current.topLevel.Get();
    if (root != nullptr && root->windowID == -1)
    {
        root->CalcWidth();
        root->SetHorizontal(0.0f, width);
        root->CalcHeight();
        root->SetVertical(0.0f, std::min(ScreenHeightInPoints(), root->maxHeight));
        const float height = root->minHeight;
        LayoutFreeGroup(current.freeGroups.Get());
        return height;
    }
    if (root != nullptr)
        LayoutSingleGroup(root);
    return 0.0f;
}

void GUILayoutUtility::LayoutFreeGroup(GUILayoutGroup* container)
{
    for (const ScriptRef<GUILayoutEntry>& child : container->entries)
        LayoutSingleGroup(LayoutAsGroup(child.Get()));
    // Later events fetch the areas with GetNext in the order they were recorded, so the cursor has
    // to go back to the first one.
    container->ResetCursor();
}

// Places one group independently of any parent. An area starts from the size its content wants, a
// window from its current rectangle, and each is held within limits before it is placed.
void GUILayoutUtility::LayoutSingleGroup(GUILayoutGroup* g)
{
    if (!g->isWindow)
    {
        // An area's own limits, set by its caller, bound the size it gets.
        const float minWidth = g->minWidth, maxWidth = g->maxWidth;
        // The limits are read before this call because it writes the content's limits into the
        // same fields; the height below is handled the same way.
        g->CalcWidth();
        g->SetHorizontal(g->rect.m_XMin, GUILayoutEntry::ClampMinFirst(g->maxWidth, minWidth, maxWidth));
        const float minHeight = g->minHeight, maxHeight = g->maxHeight;
        g->CalcHeight();
        g->SetVertical(g->rect.m_YMin, GUILayoutEntry::ClampMinFirst(g->maxHeight, minHeight, maxHeight));
        return;
    }
    g->CalcWidth();
    const Rect r = Internal_GetWindowRect(g->windowID);
    // Here the limits are read after CalcWidth, so the window's present width is held to what its
    // content allows.
    g->SetHorizontal(r.m_XMin, GUILayoutEntry::ClampMinFirst(r.m_Width, g->minWidth, g->maxWidth));
    g->CalcHeight();
    g->SetVertical(r.m_YMin, GUILayoutEntry::ClampMinFirst(r.m_Height, g->minHeight, g->maxHeight));
    // Sends the result back to the window, whose rectangle may have changed to fit its content.
    Internal_MoveWindow(g->windowID, g->rect);
}

// ---- groups ----

void GUILayoutUtility::RegisterLayoutGroupFactory(const std::type_info& type, GroupFactory factory)
{
    // Registering a type again replaces its factory, so repeated registration does no harm.
    GroupFactories()[std::type_index(type)] = factory;
}

ScriptRef<GUILayoutGroup> GUILayoutUtility::CreateGUILayoutGroupInstanceOfType(const std::type_info& type)
{
    auto& factories = GroupFactories();
    // Fills in the two built-in types if nothing has been registered yet, so groups can be made
    // before Register has run.
    if (factories.empty())
    {
        RegisterLayoutGroupType<GUILayoutGroup>();
        RegisterLayoutGroupType<GUIScrollGroup>();
    }
    auto found = factories.find(std::type_index(type));
    // Lookup is by exact type: a derived group needs its own registration, and its base class
    // being known is not enough.
    if (found == factories.end())
        throw System::ArgumentException("GUILayout: the type of a layout group must derive from GUILayoutGroup.");
    return ScriptRef<GUILayoutGroup>(found->second());
}

GUILayoutGroup* GUILayoutUtility::get_topLevel()
{
    return Current().topLevel.Get();
}

// Opens a group under the given parent. Layout and used events make a new group and add it; other
// events take the parent's next recorded entry, which must be a group. Either way it goes on the
// stack and becomes the target of the calls that follow, until EndLayoutGroup.
GUILayoutGroup* GUILayoutUtility::OpenGroup(GUILayoutGroup& parent, GUIStyle* style, const GUILayoutOptionList* options,
                                            const std::type_info& type)
{
    LayoutCache& current = Current();
    const EventType eventType = CurrentEventType();
    ScriptRef<GUILayoutGroup> g;
    if (eventType == EventType::Layout || eventType == EventType::Used)
    {
        g = CreateGUILayoutGroupInstanceOfType(type);
        g->set_style(LayoutStyleOrNone(style));
        if (options != nullptr)
            g->ApplyOptions(options);
        parent.Add(g.Get());
    }
    else
    {
        g = ScriptRef<GUILayoutGroup>(dynamic_cast<GUILayoutGroup*>(parent.GetNext()));
        // Reached when the next entry is a plain control, which means this event's calls differ
        // from those of the layout event.
        if (g == nullptr)
            ThrowMismatchedGroup();
        // The contents are replayed from the first entry.
        g->ResetCursor();
    }
    current.groupStack->Push(g.Get());
    current.topLevel = g;
    return g.Get();
}

GUILayoutGroup* GUILayoutUtility::BeginLayoutGroup(GUIStyle* style, const GUILayoutOptionList* options,
                                                   const std::type_info& type)
{
    return OpenGroup(*Current().topLevel, style, options, type);
}

// Closes the innermost group and makes the one beneath it current. Areas close this way too, as
// they share the stack, so each begin needs exactly one end, in reverse order.
void GUILayoutUtility::EndLayoutGroup()
{
    LayoutCache& current = Current();
    current.groupStack->Pop();
    current.topLevel = ScriptRef<GUILayoutGroup>(LayoutAsGroup(current.groupStack->Peek()));
}

// An area is a free group: kept in the container of free groups, placed on its own.
GUILayoutGroup* GUILayoutUtility::BeginLayoutArea(GUIStyle* style, const std::type_info& type)
{
    // No options are passed; an area's limits are set on the returned group, and LayoutSingleGroup
    // reads them from there.
    return OpenGroup(*Current().freeGroups, style, nullptr, type);
}

// ---- reserving rectangles ----

EventType GUILayoutUtility::CurrentEventType()
{
    Event* current = Event::get_current();
    // With no current event, setting null gives Event a chance to supply one. If there is still
    // none, the type is Ignore, which the reserving calls treat like any event that replays
    // recorded entries.
    if (current == nullptr)
    {
        Event::set_current(nullptr);
        current = Event::get_current();
    }
    return current != nullptr ? current->get_type() : EventType::Ignore;
}

Rect GUILayoutUtility::GetRect(const GUIContent* content, GUIStyle* style, const GUILayoutOptionList* options)
{
    return DoGetRect(content, style, options);
}

Rect GUILayoutUtility::GetRect(float width, float height, GUIStyle* style, const GUILayoutOptionList* options)
{
    // Equal minimum and maximum ask for a fixed size, before style and options are applied.
    return DoGetRect(width, width, height, height, style, options);
}

Rect GUILayoutUtility::GetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                               const GUILayoutOptionList* options)
{
    return DoGetRect(minWidth, maxWidth, minHeight, maxHeight, style, options);
}

// Records an entry for the content on a layout event and returns the recorded rectangle on later
// ones. A used event gets the placeholder and does not move the cursor.
Rect GUILayoutUtility::DoGetRect(const GUIContent* content, GUIStyle* style, const GUILayoutOptionList* options)
{
    GUIUtility::CheckOnGUI();
    style = LayoutStyleOrNone(style);
    const EventType type = CurrentEventType();
    if (type == EventType::Layout)
    {
        GUILayoutGroup& top = *Current().topLevel;
        // Such a style cannot tell its height until a width is placed, so measuring is left to the
        // word-wrap sizer.
        if (style->get_isHeightDependantOnWidth())
        {
            top.Add(new GUIWordWrapSizer(style, content, options));
            return GUILayoutEntry::dummyRect;
        }
        // Zero stands for no constraint in that direction. A maxWidth option of 120 alone gives
        // (120, 0), and if an option is repeated the last one counts.
        Vector2 constraints(0.0f, 0.0f);
        if (options != nullptr)
            for (const GUILayoutOption& option : *options)
            {
                if (option.type == GUILayoutOption::Type::maxWidth)
                    constraints.x = option.FloatValue();
                else if (option.type == GUILayoutOption::Type::maxHeight)
                    constraints.y = option.FloatValue();
            }
        const Vector2 size = style->CalcSizeWithConstraints(content, constraints);
        // The measured size serves as both minimum and maximum; the options are passed along so
        // that the entry can adjust them.
        top.Add(new GUILayoutEntry(size.x, size.x, size.y, size.y, style, options));
        return GUILayoutEntry::dummyRect;
    }
    if (type == EventType::Used)
        return GUILayoutEntry::dummyRect;
    return Current().topLevel->GetNext()->rect;
}

Rect GUILayoutUtility::DoGetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                                 const GUILayoutOptionList* options)
{
    const EventType type = CurrentEventType();
    if (type == EventType::Layout)
    {
        Current().topLevel->Add(
            new GUILayoutEntry(minWidth, maxWidth, minHeight, maxHeight, LayoutStyleOrNone(style), options));
        return GUILayoutEntry::dummyRect;
    }
    if (type == EventType::Used)
        return GUILayoutEntry::dummyRect;
    return Current().topLevel->GetNext()->rect;
}

Rect GUILayoutUtility::GetAspectRect(float aspect, GUIStyle* style, const GUILayoutOptionList* options)
{
    return DoGetAspectRect(aspect, style, options);
}

Rect GUILayoutUtility::DoGetAspectRect(float aspect, GUIStyle*, const GUILayoutOptionList* options)
{
    const EventType type = CurrentEventType();
    if (type == EventType::Layout)
    {
        // Only the ratio is recorded, because the height follows from the width the entry is given
        // later.
        Current().topLevel->Add(new GUIAspectSizer(aspect, options));
        return GUILayoutEntry::dummyRect;
    }
    if (type == EventType::Used)
        return GUILayoutEntry::dummyRect;
    return Current().topLevel->GetNext()->rect;
}

Rect GUILayoutUtility::GetLastRect()
{
    const EventType type = CurrentEventType();
    // During layout nothing has been placed yet, so there is no real rectangle to report.
    if (type == EventType::Layout || type == EventType::Used)
        return GUILayoutEntry::dummyRect;
    return Current().topLevel->GetLast();
}

// Returns one shared style, made on first use. Stretching is switched off at every call, so a
// caller that turned it on does not affect the next one.
GUIStyle* GUILayoutUtility::get_spaceStyle()
{
    ScriptRef<GUIStyle>& space = SpaceStyle();
    if (space == nullptr)
        space = ScriptRef<GUIStyle>(new GUIStyle());
    space->set_stretchWidth(false);
    return space.Get();
}

// ---- windows ----

Rect GUILayoutUtility::Internal_GetWindowRect(int windowID)
{
    // The native GUI state holds the window rectangles; they are converted on the way in and out.
    return GUIRectToScript(IMGUI::GetWindowRect(GetGUIState(), windowID));
}

void GUILayoutUtility::Internal_MoveWindow(int windowID, const Rect& r)
{
    IMGUI::MoveWindowFromLayout(GetGUIState(), windowID, GUIRectToNative(r));
}

Rect GUILayoutUtility::GetWindowsBounds()
{
    return GUIRectToScript(IMGUI::GetWindowsBounds(GetGUIState()));
}

// ---- registration ----

void GUILayoutUtility::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder(image, "OrvaneEngine", "GUILayoutUtility").Parent(mono_orvane_defaults().objectClass);
    // The strings are the names under which managed code finds these calls, so they must match its
    // declarations exactly.
    InternalCallBinder<MonoObject*>("OrvaneEngine.GUILayoutUtility")
        .Static<&INTERNAL_CALL_Internal_GetWindowRect>("INTERNAL_CALL_Internal_GetWindowRect")
        .Static<&INTERNAL_CALL_Internal_MoveWindow>("INTERNAL_CALL_Internal_MoveWindow")
        .Static<&INTERNAL_CALL_GetWindowsBounds>("INTERNAL_CALL_GetWindowsBounds");
    RegisterLayoutGroupType<GUILayoutGroup>();
    RegisterLayoutGroupType<GUIScrollGroup>();
}

size_t GUILayoutUtility::GetLayoutCacheCountForTests()
{
    return LayoutCaches().size();
}

size_t GUILayoutUtility::GetWindowCacheCountForTests()
{
    return WindowCaches().size();
}

void GUILayoutUtility::ResetForTests()
{
    LayoutCaches().clear();
    WindowCaches().clear();
    // The current cache still refers to the last selected trees after the maps are cleared, so it
    // is replaced as well. The group factories stay registered.
    CurrentCache() = ScriptRef<LayoutCache>(new LayoutCache());
    SpaceStyle() = nullptr;
}
} // namespace OrvaneEngine
