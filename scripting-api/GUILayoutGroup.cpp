/*
 * Measures and places the children of a layout group with one algorithm for both axes. Measure
 * turns the children's sizes, margins and stretch weights into the group's own limits, and Place
 * divides the size the group is given among them. A table of member pointers, Axis, tells both
 * which fields to use, so widths and heights share their code. Measure must run before Place on an
 * axis, because Place reads the child totals and stretch sum that Measure leaves in the group.
 * Separately, a cursor walks the children in order for the calls that hand them out.
 */
#include "scripting-api/GUILayoutGroup.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Event.h"
#include "scripting-api/GUIStyle.h"

#include <algorithm>
#include <cmath>

namespace OrvaneEngine
{
namespace
{
// The clamp on t keeps a child between its minimum and maximum; room beyond the maximum is added
// separately, by stretch weight.
float LayoutLerp(float a, float b, float t)
{
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

// Stacking positions and sizes snap to whole points, ties to even.
float LayoutRound(float value)
{
    return std::nearbyint(value);
}

// Gives the error texts below a number even when there is no current event: -1 then stands in for
// the type.
int LayoutRawEventType()
{
    const Event* current = Event::get_current();
    return current != nullptr ? static_cast<int>(current->get_rawType()) : -1;
}
} // namespace

// Pointers to members for one axis. Those into GUILayoutEntry work on a child and on the group
// itself, which is an entry too. The two tables at the end of the file fill this struct by
// position, so a field added or moved here must be added or moved there as well.
struct GUILayoutGroup::Axis
{
    bool horizontal;
    float GUILayoutEntry::*min;
    float GUILayoutEntry::*max;
    int GUILayoutEntry::*stretch;
    int GUILayoutGroup::*stretchSum;
    float GUILayoutGroup::*childMin;
    float GUILayoutGroup::*childMax;
    int ::RectOffset::*lead;
    int ::RectOffset::*trail;
    bool GUILayoutGroup::*optionFlag; // the crossed flag this pass reads

    // Calls the entry's virtual method, so a child that is itself a group measures its own subtree
    // before its limits are read.
    void Measure(GUILayoutEntry& e) const { horizontal ? e.CalcWidth() : e.CalcHeight(); }
    void Place(GUILayoutEntry& e, float p, float s) const { horizontal ? e.SetHorizontal(p, s) : e.SetVertical(p, s); }
    float FixedSize(const GUIStyle& style) const
    {
        return horizontal ? style.get_fixedWidth() : style.get_fixedHeight();
    }
    bool StyleStretches(const GUIStyle& style) const
    {
        return horizontal ? style.get_stretchWidth() : style.get_stretchHeight();
    }
    int Sum(const ::RectOffset& r) const { return r.*lead + r.*trail; }
};

namespace
{
// Declared ahead because the passes use the tables before their definitions at the end of the
// file.
const GUILayoutGroup::Axis& WidthAxis();
const GUILayoutGroup::Axis& HeightAxis();
} // namespace

GUILayoutGroup::GUILayoutGroup() : GUILayoutEntry(0.0f, 0.0f, 0.0f, 0.0f, nullptr)
{
    CopyStyleMargin(get_style());
}

// The base is built with the style but no options; they are applied in the body, once the group's
// own members exist, since they also set spacing and the two option flags. The qualified call
// keeps the dispatch to this class explicit.
GUILayoutGroup::GUILayoutGroup(GUIStyle* style, const GUILayoutOptionList* options)
    : GUILayoutEntry(0.0f, 0.0f, 0.0f, 0.0f, style)
{
    CopyStyleMargin(get_style());
    if (options != nullptr)
        GUILayoutGroup::ApplyOptions(options);
    CopyStyleMargin(get_style());
}

GUILayoutGroup::~GUILayoutGroup() = default;

// The group keeps a copy, not a reference: Measure may overwrite m_Margin with the children's
// edges, and that must not change a style other controls share. A later change to the style's
// margin shows up here only after another copy.
void GUILayoutGroup::CopyStyleMargin(GUIStyle* style)
{
    m_Margin = style != nullptr ? style->m_Native.m_Margin : ::RectOffset();
}

// The base call comes first because the margin is read back through get_style afterwards.
void GUILayoutGroup::ApplyStyleSettings(GUIStyle* style)
{
    GUILayoutEntry::ApplyStyleSettings(style);
    CopyStyleMargin(get_style());
}

// The base class gets the whole list first; the loop then picks out what matters to a group alone.
// Several width options set the same flag, and with several spacing options the last one wins.
void GUILayoutGroup::ApplyOptions(const GUILayoutOptionList* options)
{
    if (options == nullptr)
        return;
    GUILayoutEntry::ApplyOptions(options);
    using Type = GUILayoutOption::Type;
    for (const GUILayoutOption& option : *options)
    {
        switch (option.type)
        {
        case Type::fixedWidth:
        case Type::minWidth:
        case Type::maxWidth:
            widthOptionGiven = true;
            break;
        case Type::fixedHeight:
        case Type::minHeight:
        case Type::maxHeight:
            heightOptionGiven = true;
            break;
        case Type::spacing:
            // The option must hold an int; a float here ends in the invalid-cast error of
            // IntValue.
            spacing = float(option.IntValue());
            break;
        default:
            break;
        }
    }
}

// ---- handing children out ----

GUILayoutEntry* GUILayoutGroup::GetNext()
{
    // The cursor moves only on success, so a failed call leaves it where it was and the message
    // names the position that was asked for.
    if (cursor >= 0 && size_t(cursor) < entries.size())
        return entries[size_t(cursor++)].Get();
    throw System::ArgumentException("Getting control " + std::to_string(cursor) + "'s position in a group with only " +
                                    std::to_string(entries.size()) + " controls when doing event type " +
                                    std::to_string(LayoutRawEventType()) +
                                    ": the GUI calls differ from those of the layout event.");
}

// Same bounds and error as GetNext, but the cursor stays, so the next GetNext returns the child
// seen here.
Rect GUILayoutGroup::PeekNext() const
{
    if (cursor >= 0 && size_t(cursor) < entries.size())
        return entries[size_t(cursor)]->rect;
    throw System::ArgumentException("Peeking control " + std::to_string(cursor) + "'s position in a group with only " +
                                    std::to_string(entries.size()) + " controls when doing event type " +
                                    std::to_string(LayoutRawEventType()) +
                                    ": the GUI calls differ from those of the layout event.");
}

// Unlike the two methods above, this logs and returns a 1 by 1 rectangle instead of throwing, so
// the caller carries on.
Rect GUILayoutGroup::GetLast() const
{
    if (cursor == 0)
    {
        ErrorString("GUILayout: the last rectangle was asked for before any control of the group was handed out.");
        return dummyRect;
    }
    // The upper bound is inclusive because the child wanted sits one before the cursor: with 3
    // entries and cursor 3, it is entry 2.
    if (cursor > 0 && size_t(cursor) <= entries.size())
        return entries[size_t(cursor - 1)]->rect;
    ErrorString(("GUILayout: the last rectangle of control " + std::to_string(cursor) +
                 " was asked for in a group of " + std::to_string(entries.size()) + " controls when doing event type " +
                 std::to_string(LayoutRawEventType()) + ".")
                    .c_str());
    return dummyRect;
}

// ---- the two passes ----

void GUILayoutGroup::CalcWidth()
{
    Measure(WidthAxis());
}

void GUILayoutGroup::CalcHeight()
{
    Measure(HeightAxis());
}

// The base call gets the position as given; Place may reset its own copy to 0 for local
// coordinates.
void GUILayoutGroup::SetHorizontal(float x, float width)
{
    GUILayoutEntry::SetHorizontal(x, width);
    Place(WidthAxis(), x, width);
}

void GUILayoutGroup::SetVertical(float y, float height)
{
    GUILayoutEntry::SetVertical(y, height);
    if (entries.empty())
        return;
    Place(HeightAxis(), y, height);
}

// Works bottom-up: a child is measured before its limits are read. On entry min and max hold what
// options have set, and 0 in max means no maximum was given. Since max is overwritten with the
// result, a second run on the same group would take a nonzero result for a given maximum and clear
// the stretch.
void GUILayoutGroup::Measure(const Axis& a)
{
    GUIStyle& style = *get_style();
    const ::RectOffset& padding = style.m_Native.m_Padding;
    float& min = this->*a.min;
    float& max = this->*a.max;
    int& stretch = this->*a.stretch;
    // An empty group is just its padding. It returns before the child totals, stretch weight and
    // fixed size are touched.
    if (entries.empty())
    {
        min = max = float(a.Sum(padding));
        return;
    }
    float childMin = 0.0f, childMax = 0.0f;
    int sum = 0;
    int leadingEdge = 0, trailingEdge = 0;
    // True for the widths of a row and the heights of a column, where sizes add up. Otherwise the
    // children lie side by side across the axis and the largest one counts.
    const bool stacking = a.horizontal != isVertical;
    if (stacking)
    {
        bool first = true;
        int lastMargin = 0;
        for (const ScriptRef<GUILayoutEntry>& child : entries)
        {
            a.Measure(*child);
            const ::RectOffset& m = child->get_margin();
            // A space adds its size and stretch but no margin or spacing, and leaves lastMargin
            // alone, so the controls on either side of it still collapse their margins with each
            // other.
            if (child->IsSpace())
            {
                childMin += (*child).*a.min;
                childMax += (*child).*a.max;
                sum += (*child).*a.stretch;
                continue;
            }
            // Neighbouring margins collapse to the larger one. Two children 20 and 30 high,
            // margins of 4 all round and spacing 2, add 20 + 2 and 30 + 2 + 4, which makes 58;
            // taking off the one surplus spacing below leaves 56.
            const int gap = first ? 0 : std::max(lastMargin, m.*a.lead);
            first = false;
            childMin += (*child).*a.min + spacing + float(gap);
            childMax += (*child).*a.max + spacing + float(gap);
            lastMargin = m.*a.trail;
            sum += (*child).*a.stretch;
        }
        childMin -= spacing;
        childMax -= spacing;
        // The outer margins are kept out of the total, since they are merged with the padding or
        // moved to the group further down.
        leadingEdge = entries.front()->get_margin().*a.lead;
        trailingEdge = lastMargin;
    }
    else
    {
        bool first = true;
        for (const ScriptRef<GUILayoutEntry>& child : entries)
        {
            a.Measure(*child);
            const ::RectOffset& m = child->get_margin();
            if (!child->IsSpace())
            {
                if (first)
                {
                    leadingEdge = m.*a.lead;
                    trailingEdge = m.*a.trail;
                    first = false;
                }
                else
                {
                    // The smallest margin on each side is the edge common to all the controls;
                    // whatever a child has beyond it stays part of that child's width.
                    leadingEdge = std::min(m.*a.lead, leadingEdge);
                    trailingEdge = std::min(m.*a.trail, trailingEdge);
                }
                // Widths carry the children's margins; heights of a row do not.
                const float marginSum = a.horizontal ? float(a.Sum(m)) : 0.0f;
                childMin = std::max((*child).*a.min + marginSum, childMin);
                childMax = std::max((*child).*a.max + marginSum, childMax);
            }
            sum += (*child).*a.stretch;
        }
        if (a.horizontal)
        {
            // Takes the common edges out again. Widths 50 and 60 with side margins of 5 and 3 give
            // 60 and 66; the larger, less 3 + 3, is 60.
            childMin -= float(leadingEdge + trailingEdge);
            childMax -= float(leadingEdge + trailingEdge);
        }
    }
    // Stored for Place, which needs these totals without padding.
    this->*a.childMin = childMin;
    this->*a.childMax = childMax;
    this->*a.stretchSum = sum;

    float padLead = 0.0f, padTrail = 0.0f;
    if (&style != GUIStyle::get_none() || this->*a.optionFlag)
    {
        // Padding and outer margin overlap rather than add: padding 4 with an edge of 6 takes up
        // 6.
        padLead = float(std::max(padding.*a.lead, leadingEdge));
        padTrail = float(std::max(padding.*a.trail, trailingEdge));
    }
    else
    {
        // Without a style the children's outer margins move out onto the group.
        m_Margin.*a.lead = leadingEdge;
        m_Margin.*a.trail = trailingEdge;
    }
    // A minimum set beforehand acts as a floor and can only be raised by the content.
    min = std::max(min, childMin + padLead + padTrail);
    // With no given maximum the children's stretch passes up to the group, plus one if the style
    // stretches. A given maximum switches stretching off.
    if (max == 0.0f)
    {
        stretch += sum + (a.StyleStretches(style) ? 1 : 0);
        max = childMax + padLead + padTrail;
    }
    else
        stretch = 0;
    max = std::max(max, min);
    const float fixedSize = a.FixedSize(style);
    // A fixed size in the style comes last and overrides options and content; 0 means the style
    // has none.
    if (fixedSize != 0.0f)
    {
        min = max = fixedSize;
        stretch = 0;
    }
}

// Works top-down: placing a child that is a group places its own children in turn, with the size
// decided here.
void GUILayoutGroup::Place(const Axis& a, float position, float size)
{
    // Children of such a group are placed relative to its own corner, not to that of the parent.
    if (localCoordinates)
        position = 0.0f;
    GUIStyle& style = *get_style();
    const bool hasStyle = &style != GUIStyle::get_none();
    const ::RectOffset& padding = style.m_Native.m_Padding;
    const bool stacking = a.horizontal != isVertical;
    if (stacking)
    {
        if (hasStyle)
        {
            int padLead = padding.*a.lead, padTrail = padding.*a.trail;
            if (!entries.empty())
            {
                // Must use the same larger-of-two rule as Measure, or the room left for the
                // children would not match the measured totals.
                padLead = std::max(padLead, entries.front()->get_margin().*a.lead);
                padTrail = std::max(padTrail, entries.back()->get_margin().*a.trail);
            }
            position += float(padLead);
            size -= float(padTrail + padLead);
        }
        const float childMin = this->*a.childMin, childMax = this->*a.childMax;
        const int sum = this->*a.stretchSum;
        const float available = size - spacing * float(int(entries.size()) - 1);
        float t = 0.0f;
        // How far the children grow from minimum to maximum. With spacing 0, totals of 54 and 104
        // and 79 available, t is 0.5. The test also avoids dividing by zero when the totals are
        // equal.
        if (childMin != childMax)
            t = std::clamp((available - childMin) / (childMax - childMin), 0.0f, 1.0f);
        float extra = 0.0f;
        // Room beyond the maximum is split by weight: 20 points left over and a sum of 2 give 10
        // per unit. With no stretching child it stays empty at the end.
        if (available > childMax && sum > 0)
            extra = (available - childMax) / float(sum);
        int prev = 0;
        bool first = true;
        for (const ScriptRef<GUILayoutEntry>& child : entries)
        {
            const float childSize =
                LayoutLerp((*child).*a.min, (*child).*a.max, t) + extra * float((*child).*a.stretch);
            if (!child->IsSpace())
            {
                const ::RectOffset& m = child->get_margin();
                int lead = m.*a.lead;
                if (first)
                {
                    // The first control's leading margin is already in the padding or in the
                    // group's own margin, so it is not added again.
                    lead = 0;
                    first = false;
                }
                position += float(std::max(prev, lead));
                prev = m.*a.trail;
            }
            a.Place(*child, LayoutRound(position), LayoutRound(childSize));
            // The running position stays unrounded, so rounding errors do not build up along the
            // row or column.
            position += childSize + spacing;
        }
        return;
    }
    if (hasStyle)
    {
        for (const ScriptRef<GUILayoutEntry>& child : entries)
        {
            const ::RectOffset& m = child->get_margin();
            // For size 100, padding 4 and 4 and margins 6 and 2, the child starts 6 in and gets
            // 100 - 4 - 6 = 90.
            const float lead = float(std::max(m.*a.lead, padding.*a.lead));
            const float childPos = position + lead;
            const float childSize = size - float(std::max(m.*a.trail, padding.*a.trail)) - lead;
            // A stretching child takes the full room, even past its maximum; another is held to
            // its limits.
            if ((*child).*a.stretch != 0)
                a.Place(*child, childPos, childSize);
            else
                a.Place(*child, childPos, ClampMinFirst(childSize, (*child).*a.min, (*child).*a.max));
        }
        return;
    }
    // Undoes the group's margin, then applies the child's own. With position 10, size 100, group
    // margins of 3 and child margins of 5, origin is 7 and full is 106, so the child starts at 12
    // and is 96 wide.
    const float origin = position - float(m_Margin.*a.lead);
    const float full = size + float(a.Sum(m_Margin));
    for (const ScriptRef<GUILayoutEntry>& child : entries)
    {
        const ::RectOffset& m = child->get_margin();
        const float childSize = full - float(a.Sum(m));
        if ((*child).*a.stretch != 0)
            a.Place(*child, origin + float(m.*a.lead), childSize);
        else
            a.Place(*child, origin + float(m.*a.lead), ClampMinFirst(childSize, (*child).*a.min, (*child).*a.max));
    }
}

// ---- description ----

std::string GUILayoutGroup::DescribeGroup(const char* typeName) const
{
    std::string text = DescribeSelf(typeName) + " children h " + std::to_string(childMinHeight) + " {\n";
    // The indent is static and shared by the whole tree, so nested descriptions step in by 4; it
    // must be restored before the closing brace is indented.
    toStringIndent += 4;
    for (const ScriptRef<GUILayoutEntry>& child : entries)
        text += child->ToString() + "\n";
    toStringIndent -= 4;
    return text + std::string(size_t(toStringIndent), ' ') + "}";
}

std::string GUILayoutGroup::ToString() const
{
    return DescribeGroup("GUILayoutGroup");
}

namespace
{
// Built on the first call and shared by all groups; it holds no state of a particular group.
const GUILayoutGroup::Axis& WidthAxis()
{
    static const GUILayoutGroup::Axis s_Axis{true,
                                             &GUILayoutEntry::minWidth,
                                             &GUILayoutEntry::maxWidth,
                                             &GUILayoutEntry::stretchWidth,
                                             &GUILayoutGroup::stretchSumX,
                                             &GUILayoutGroup::childMinWidth,
                                             &GUILayoutGroup::childMaxWidth,
                                             &::RectOffset::m_Left,
                                             &::RectOffset::m_Right,
                                             &GUILayoutGroup::heightOptionGiven};
    return s_Axis;
}

const GUILayoutGroup::Axis& HeightAxis()
{
    static const GUILayoutGroup::Axis s_Axis{false,
                                             &GUILayoutEntry::minHeight,
                                             &GUILayoutEntry::maxHeight,
                                             &GUILayoutEntry::stretchHeight,
                                             &GUILayoutGroup::stretchSumY,
                                             &GUILayoutGroup::childMinHeight,
                                             &GUILayoutGroup::childMaxHeight,
                                             &::RectOffset::m_Top,
                                             &::RectOffset::m_Bottom,
                                             &GUILayoutGroup::widthOptionGiven};
    return s_Axis;
}
} // namespace
} // namespace OrvaneEngine
