/*
 * Sizes layout elements in passes that depend on each other: limits for the width are gathered, a
 * width is placed, and only then are heights gathered and placed. The scroll group keeps the
 * content's limits beside its own, so that children can be laid out at full size inside a smaller
 * box. The aspect and word-wrap sizers read the placed width from rect when asked for a height, so
 * CalcHeight must follow SetHorizontal. The grid works out its limits at once, in its constructor.
 */
#include "scripting-api/GUILayoutSizers.h"

#include "scripting-api/Event.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUILayoutUtility.h"
#include "scripting-api/GUIStyle.h"

#include <algorithm>

namespace OrvaneEngine
{
// ---- scroll group ----

// A view shows at least this much of its content once it is squeezed.
constexpr float kScrollViewMinSize = 32.0f;

float GUIScrollGroup::VerticalBarWidth() const
{
    return verticalScrollbar != nullptr
               ? verticalScrollbar->get_fixedWidth() + float(verticalScrollbar->m_Native.m_Margin.m_Left)
               : 0.0f;
}

float GUIScrollGroup::HorizontalBarHeight() const
{
    return horizontalScrollbar != nullptr
               ? horizontalScrollbar->get_fixedHeight() + float(horizontalScrollbar->m_Native.m_Margin.m_Top)
               : 0.0f;
}

// Measures the content without the view's own limits, stores that result, then derives the limits
// of the view. With a content minimum of 200 the view asks for 32; with 20 it asks for 20; with a
// preset minimum of 120 it asks for 120.
void GUIScrollGroup::CalcWidth()
{
    const float savedMin = minWidth, savedMax = maxWidth;
    if (canScrollHorizontally)
        minWidth = maxWidth = 0.0f;
    GUILayoutGroup::CalcWidth();
    contentMinWidth = minWidth;
    contentMaxWidth = maxWidth;
    if (!canScrollHorizontally)
        return;
    if (minWidth > kScrollViewMinSize)
        minWidth = kScrollViewMinSize;
    if (savedMin != 0.0f)
        minWidth = savedMin;
    // A preset maximum wins over the content's and also turns stretching off, so the view does not
    // grow past it.
    if (savedMax != 0.0f)
    {
        maxWidth = savedMax;
        stretchWidth = 0;
    }
}

void GUIScrollGroup::SetHorizontal(float x, float width)
{
    // The test below uses the width left beside a vertical bar, not the whole box.
    const float client = needsVerticalScrollbar ? width - VerticalBarWidth() : width;
    if (canScrollHorizontally && client < contentMinWidth)
    {
        needsHorizontalScrollbar = true;
        // CalcWidth may have squeezed minWidth to the view's limit; the base pass has to spread
        // the children by the content's limits instead.
        minWidth = contentMinWidth;
        maxWidth = contentMaxWidth;
        GUILayoutGroup::SetHorizontal(x, contentMinWidth);
        // The base pass ran with the content's width, but the box keeps the width it was given.
        // For width 100 and content minimum 250, children span 250, rect is 100 wide and
        // clientWidth is 250.
        rect.m_Width = width;
        clientWidth = contentMinWidth;
        return;
    }
    needsHorizontalScrollbar = false;
    if (canScrollHorizontally)
    {
        minWidth = contentMinWidth;
        maxWidth = contentMaxWidth;
    }
    GUILayoutGroup::SetHorizontal(x, client);
    rect.m_Width = width;
    clientWidth = client;
}

void GUIScrollGroup::CalcHeight()
{
    const float savedMin = minHeight, savedMax = maxHeight;
    if (canScrollVertically)
        minHeight = maxHeight = 0.0f;
    GUILayoutGroup::CalcHeight();
    // Stored before the bar is added, because SetVertical compares these values with a height from
    // which the bar has already been taken.
    contentMinHeight = minHeight;
    contentMaxHeight = maxHeight;
    // The flag comes from SetHorizontal, so the width must be placed before this runs.
    if (needsHorizontalScrollbar)
    {
        minHeight += HorizontalBarHeight();
        maxHeight += HorizontalBarHeight();
    }
    if (!canScrollVertically)
        return;
    if (minHeight > kScrollViewMinSize)
        minHeight = kScrollViewMinSize;
    if (savedMin != 0.0f)
        minHeight = savedMin;
    if (savedMax != 0.0f)
    {
        maxHeight = savedMax;
        stretchHeight = 0;
    }
}

// Places the children in the height left above a horizontal bar. For height 100, a bar of 16 and a
// content minimum of 300, 84 is too little, so the children are placed over 300 while rect stays
// 100 high.
void GUIScrollGroup::SetVertical(float y, float height)
{
    const float available = needsHorizontalScrollbar ? height - HorizontalBarHeight() : height;
    if (canScrollVertically && available < contentMinHeight)
    {
        if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
        {
            // A vertical bar will take width: the content is laid out again beside it.
            clientWidth = std::max(rect.m_Width - VerticalBarWidth(), contentMinWidth);
            // SetHorizontal writes the narrowed width into rect, so the full width is kept here
            // and put back afterwards. With a box of 200, a bar of 16 and a content minimum of
            // 120, the content is laid out at 184 and rect returns to 200. Because the width never
            // falls below contentMinWidth, this second pass does not switch on the horizontal bar.
            const float boxWidth = rect.m_Width;
            SetHorizontal(rect.m_XMin, clientWidth);
            // Narrower content can be taller, so contentMinHeight is measured again before it is
            // used below.
            CalcHeight();
            rect.m_Width = boxWidth;
        }
        // The content's limits are lent to the base pass only; the view's own limits come back
        // after it.
        const float savedMin = minHeight, savedMax = maxHeight;
        minHeight = contentMinHeight;
        maxHeight = contentMaxHeight;
        GUILayoutGroup::SetVertical(y, contentMinHeight);
        minHeight = savedMin;
        maxHeight = savedMax;
        rect.m_Height = height;
        clientHeight = contentMinHeight;
        return;
    }
    if (canScrollVertically)
    {
        minHeight = contentMinHeight;
        maxHeight = contentMaxHeight;
    }
    GUILayoutGroup::SetVertical(y, available);
    rect.m_Height = height;
    clientHeight = available;
}

// ---- aspect sizer ----

GUIAspectSizer::GUIAspectSizer(float inAspect, const GUILayoutOptionList* options)
    : GUILayoutEntry(0.0f, 0.0f, 0.0f, 0.0f, GUIStyle::get_none()), aspect(inAspect)
{
    ApplyOptions(options);
}

void GUIAspectSizer::CalcHeight()
{
    // Both limits get the same value, replacing any height from the options. A placed width of 160
    // with aspect 2 gives 80.
    minHeight = maxHeight = rect.m_Width / aspect;
}

// ---- grid sizer ----

GUIGridSizer::GUIGridSizer(const std::vector<ScriptRef<GUIContent>>& contents, int inColumns, GUIStyle* buttonStyle,
                           const GUILayoutOptionList* options)
    : GUILayoutEntry(0.0f, 0.0f, 0.0f, 0.0f, GUIStyle::get_none()), count(int(contents.size())), columns(inColumns)
{
    ApplyStyleSettings(buttonStyle);
    // Applied after the style settings, so an option has the last word where both set the same
    // field.
    ApplyOptions(options);
    // Leaves the cell sizes at -1, and avoids dividing by zero columns or zero rows below.
    if (columns == 0 || contents.empty())
        return;
    GUIStyle& style = *get_style();
    const ::RectOffset& margin = style.m_Native.m_Margin;
    const int rows = get_rows();
    // Gaps lie only between cells, each as wide as the larger of the two margins. Margins 4 and 6
    // with 3 columns give 6 * 2 = 12.
    const float hSpace = float(std::max(margin.m_Left, margin.m_Right) * (columns - 1));
    const float vSpace = float(std::max(margin.m_Top, margin.m_Bottom) * (rows - 1));
    if (style.get_fixedWidth() != 0.0f)
        minCellWidth = maxCellWidth = style.get_fixedWidth();
    if (style.get_fixedHeight() != 0.0f)
        minCellHeight = maxCellHeight = style.get_fixedHeight();
    // -1 marks a cell size not yet decided; a fixed size from the style takes precedence over the
    // options. A minimum width of 312 with 12 of gaps and 3 columns gives cells of 100.
    if (minCellWidth == -1.0f)
    {
        if (minWidth != 0.0f)
            minCellWidth = (minWidth - hSpace) / float(columns);
        if (maxWidth != 0.0f)
            maxCellWidth = (maxWidth - hSpace) / float(columns);
    }
    if (minCellHeight == -1.0f)
    {
        if (minHeight != 0.0f)
            minCellHeight = (minHeight - vSpace) / float(rows);
        if (maxHeight != 0.0f)
            maxCellHeight = (maxHeight - vSpace) / float(rows);
    }
    if (minCellWidth == -1.0f || maxCellWidth == -1.0f || minCellHeight == -1.0f || maxCellHeight == -1.0f)
    {
        // The largest content in each direction sets the size for the whole grid, since all cells
        // are equal.
        float w = 0.0f, h = 0.0f;
        for (const ScriptRef<GUIContent>& content : contents)
        {
            const Vector2 size = style.CalcSize(content.Get());
            w = std::max(w, size.x);
            h = std::max(h, size.y);
        }
        // A measured size gives way to a limit already decided. Measured 80 with a maximum of 60
        // gives a minimum of 60; measured 80 with a minimum of 100 gives a maximum of 100.
        if (minCellWidth == -1.0f)
            minCellWidth = maxCellWidth != -1.0f ? std::min(w, maxCellWidth) : w;
        if (maxCellWidth == -1.0f)
            maxCellWidth = minCellWidth != -1.0f ? std::max(w, minCellWidth) : w;
        if (minCellHeight == -1.0f)
            minCellHeight = maxCellHeight != -1.0f ? std::min(h, maxCellHeight) : h;
        if (maxCellHeight == -1.0f)
            maxCellHeight = minCellHeight != -1.0f ? std::max(h, minCellHeight) : h;
    }
    minWidth = minCellWidth * float(columns) + hSpace;
    maxWidth = maxCellWidth * float(columns) + hSpace;
    minHeight = minCellHeight * float(rows) + vSpace;
    maxHeight = maxCellHeight * float(rows) + vSpace;
}

int GUIGridSizer::get_rows() const
{
    if (columns == 0)
        return 0;
    // A partly filled last row counts as a full one: 7 items in 3 columns need 3 rows.
    return count / columns + (count % columns != 0 ? 1 : 0);
}

Rect GUIGridSizer::GetRect(const std::vector<ScriptRef<GUIContent>>& contents, int columns, GUIStyle* style,
                           const GUILayoutOptionList* options)
{
    const EventType type = GUILayoutUtility::CurrentEventType();
    if (type == EventType::Layout)
    {
        GUILayoutUtility::get_topLevel()->Add(new GUIGridSizer(contents, columns, style, options));
        return Rect(0.0f, 0.0f, 0.0f, 0.0f);
    }
    if (type == EventType::Used)
        return dummyRect;
    return GUILayoutUtility::get_topLevel()->GetNext()->rect;
}

// ---- word-wrap sizer ----

GUIWordWrapSizer::GUIWordWrapSizer(GUIStyle* style, const GUIContent* inContent, const GUILayoutOptionList* options)
    : GUILayoutEntry(0.0f, 0.0f, 0.0f, 0.0f, style), content(GUIContent::Copy(inContent))
{
    ApplyOptions(options);
    // CalcHeight overwrites minHeight and maxHeight, so the option values are kept apart. When a
    // scroll group calls CalcHeight again at a narrower width, an earlier measurement is then not
    // mistaken for an option.
    optionMinHeight = minHeight;
    optionMaxHeight = maxHeight;
}

GUIWordWrapSizer::~GUIWordWrapSizer() = default;

void GUIWordWrapSizer::CalcWidth()
{
    // Zero means no limit was set. Options that give only a minimum of 50, with text measuring 30
    // to 200, end as 50 to 200.
    if (minWidth != 0.0f && maxWidth != 0.0f)
        return;
    float measuredMin = 0.0f, measuredMax = 0.0f;
    get_style()->CalcMinMaxWidth(content.Get(), measuredMin, measuredMax);
    if (minWidth == 0.0f)
        minWidth = measuredMin;
    if (maxWidth == 0.0f)
        maxWidth = measuredMax;
}

void GUIWordWrapSizer::CalcHeight()
{
    if (optionMinHeight != 0.0f && optionMaxHeight != 0.0f)
        return;
    const float h = get_style()->CalcHeight(content.Get(), rect.m_Width);
    minHeight = optionMinHeight != 0.0f ? optionMinHeight : h;
    maxHeight = optionMaxHeight != 0.0f ? optionMaxHeight : h;
}
} // namespace OrvaneEngine
