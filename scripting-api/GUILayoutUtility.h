#pragma once
// GUILayoutUtility: the driver of the automatic layout. On the layout event every control
// adds an element to the open group and every begin call opens a new group; after the GUI
// function the tree is sized and placed (Layout). On every other event the same calls take
// the recorded elements back in the same order. Each behaviour and each window keeps its own
// trees; a destroyed behaviour's trees are dropped.
#include "scripting-api/GUILayoutEntry.h"
#include "scripting-api/Rect.h"
#include "scripting-api/Types.h"

#include <cstddef>
#include <type_traits>
#include <typeinfo>

namespace OrvaneEngine
{
class GUIContent;
class GUILayoutGroup;
class GUIStyle;
enum class EventType : int;

class GUILayoutUtility
{
public:
    GUILayoutUtility() = delete;

    // One owner's trees: the open group, the stack of open groups (the root at the bottom)
    // and the container of the free groups (areas), which is never placed itself.
    class LayoutCache : public MonoObject
    {
    public:
        LayoutCache();
        // The same fresh parts, then the other cache's three references.
        explicit LayoutCache(const LayoutCache& other);
        ~LayoutCache() override;

        ScriptRef<GUILayoutGroup> topLevel;
        ScriptRef<OrvaneEngineInternal::GenericStack> groupStack;
        ScriptRef<GUILayoutGroup> freeGroups;
    };

    // ---- selecting and starting trees ----
    static LayoutCache* SelectIDList(int instanceID, bool isWindow);
    static void Begin(int instanceID);
    static void BeginWindow(int windowID, GUIStyle* style, const GUILayoutOptionList* options);
    static void BeginGroup(const char*) {}
    static void EndGroup(const char*) {}

    // ---- the layout passes ----
    static void Layout();
    static void LayoutFromEditorWindow();
    static float LayoutFromInspector(float width);
    static void LayoutFreeGroup(GUILayoutGroup* container);
    static void LayoutSingleGroup(GUILayoutGroup* group);

    // ---- groups ----
    // Layout-group classes are made through the factory registered for their C++ type; any
    // other type is an argument error.
    template<class T>
    static void RegisterLayoutGroupType()
    {
        static_assert(std::is_base_of_v<GUILayoutGroup, T>, "only layout groups are made by the group factory");
        RegisterLayoutGroupFactory(typeid(T), [] { return static_cast<GUILayoutGroup*>(new T()); });
    }
    static ScriptRef<GUILayoutGroup> CreateGUILayoutGroupInstanceOfType(const std::type_info& type);
    static GUILayoutGroup* BeginLayoutGroup(GUIStyle* style, const GUILayoutOptionList* options,
                                            const std::type_info& type);
    static void EndLayoutGroup();
    static GUILayoutGroup* BeginLayoutArea(GUIStyle* style, const std::type_info& type);
    static GUILayoutGroup* DoBeginLayoutArea(GUIStyle* style, const std::type_info& type)
    {
        return BeginLayoutArea(style, type);
    }
    static GUILayoutGroup* get_topLevel();
    // The selected trees (its three references are the selected cache's).
    static LayoutCache& Current();

    // ---- reserving rectangles ----
    static Rect GetRect(const GUIContent* content, GUIStyle* style, const GUILayoutOptionList* options = nullptr);
    static Rect GetRect(float width, float height, GUIStyle* style = nullptr,
                        const GUILayoutOptionList* options = nullptr);
    static Rect GetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style = nullptr,
                        const GUILayoutOptionList* options = nullptr);
    static Rect GetLastRect();
    static Rect GetAspectRect(float aspect, GUIStyle* style = nullptr, const GUILayoutOptionList* options = nullptr);
    static Rect DoGetRect(const GUIContent* content, GUIStyle* style, const GUILayoutOptionList* options);
    static Rect DoGetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                          const GUILayoutOptionList* options);
    static Rect DoGetAspectRect(float aspect, GUIStyle* style, const GUILayoutOptionList* options);

    // The style whose identity marks space entries; never stretches horizontally.
    static GUIStyle* get_spaceStyle();

    // ---- windows in the native GUI state ----
    static Rect Internal_GetWindowRect(int windowID);
    static void Internal_MoveWindow(int windowID, const Rect& r);
    static Rect GetWindowsBounds();

    // The current event's type (the display's event outside a dispatch).
    static EventType CurrentEventType();

    static void Register();
    static size_t GetLayoutCacheCountForTests();
    static size_t GetWindowCacheCountForTests();
    static void ResetForTests();

private:
    using GroupFactory = GUILayoutGroup* (*)();
    static void RegisterLayoutGroupFactory(const std::type_info& type, GroupFactory factory);
    static void StartTrees(LayoutCache& cache);
    // Opens a group recorded in parent (made there on the layout and used events).
    static GUILayoutGroup* OpenGroup(GUILayoutGroup& parent, GUIStyle* style, const GUILayoutOptionList* options,
                                     const std::type_info& type);
};
} // namespace OrvaneEngine
