#pragma once
// GUILayoutGroup: an element of the automatic layout that stacks its children vertically or
// horizontally, collapses the margins of neighbours, applies its style's padding and shares
// spare room among the children that stretch. Non-layout events hand its children out again
// in the order they were added (GetNext).
#include "Runtime/IMGUI/RectOffset.h"
#include "scripting-api/GUILayoutEntry.h"

#include <vector>

namespace OrvaneEngine
{
class GUILayoutGroup : public GUILayoutEntry
{
public:
    GUILayoutGroup();
    GUILayoutGroup(GUIStyle* style, const GUILayoutOptionList* options);
    ~GUILayoutGroup() override;

    // The group's own margin, which takes its children's outer margins when it has no style.
    const ::RectOffset& get_margin() const override { return m_Margin; }
    ::RectOffset& OwnMargin() { return m_Margin; }

    void CalcWidth() override;
    void CalcHeight() override;
    void SetHorizontal(float x, float width) override;
    void SetVertical(float y, float height) override;
    void ApplyStyleSettings(GUIStyle* style) override;
    void ApplyOptions(const GUILayoutOptionList* options) override;
    std::string ToString() const override;

    void Add(GUILayoutEntry* entry)
    {
        // Trees are made again on every layout event: a few slots up front save regrowing.
        if (entries.capacity() == 0)
            entries.reserve(8);
        entries.emplace_back(entry);
    }
    void ResetCursor() { cursor = 0; }
    // The next child, and the cursor moves on; past the end an argument error that names the
    // position, the count and the raw event type.
    GUILayoutEntry* GetNext();
    Rect PeekNext() const;
    // The child handed out last; before any (or past the end) an error log and the dummy rect.
    Rect GetLast() const;

    // The terms of one axis, so that widths and heights share one algorithm.
    struct Axis;

    std::vector<ScriptRef<GUILayoutEntry>> entries;
    bool isVertical = true;
    bool localCoordinates = false;
    float spacing = 0.0f;
    bool isWindow = false;
    int windowID = -1;
    int cursor = 0;
    int stretchSumX = 100;
    int stretchSumY = 100;
    bool heightOptionGiven = false;
    bool widthOptionGiven = false;
    float childMinWidth = 100.0f;
    float childMaxWidth = 100.0f;
    float childMinHeight = 100.0f;
    float childMaxHeight = 100.0f;

protected:
    std::string DescribeGroup(const char* typeName) const;

private:
    void Measure(const Axis& axis);
    void Place(const Axis& axis, float position, float size);
    void CopyStyleMargin(GUIStyle* style);

    ::RectOffset m_Margin;
};
} // namespace OrvaneEngine
