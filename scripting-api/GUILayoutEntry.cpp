#include "scripting-api/GUILayoutEntry.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/IMGUI/RectOffset.h"
#include "scripting-api/GUILayoutUtility.h"
#include "scripting-api/GUIStyle.h"

#include <cstdio>

namespace OrvaneEngine
{
// ---- options ----

float GUILayoutOption::FloatValue() const
{
    if (const float* f = std::get_if<float>(&value))
        return *f;
    throw System::InvalidCastException("GUILayoutOption: kind " + std::to_string(int(type)) +
                                       " needs a float value, not an int.");
}

int GUILayoutOption::IntValue() const
{
    if (const int* i = std::get_if<int>(&value))
        return *i;
    throw System::InvalidCastException("GUILayoutOption: kind " + std::to_string(int(type)) +
                                       " needs an int value, not a float.");
}

// ---- entries ----

GUILayoutEntry::GUILayoutEntry(float inMinWidth, float inMaxWidth, float inMinHeight, float inMaxHeight,
                               GUIStyle* style)
    : minWidth(inMinWidth), maxWidth(inMaxWidth), minHeight(inMinHeight), maxHeight(inMaxHeight),
      m_Style(GUIStyle::get_none())
{
    SetStyleNonVirtual(style != nullptr ? style : GUIStyle::get_none());
}

GUILayoutEntry::GUILayoutEntry(float inMinWidth, float inMaxWidth, float inMinHeight, float inMaxHeight,
                               GUIStyle* style, const GUILayoutOptionList* options)
    : minWidth(inMinWidth), maxWidth(inMaxWidth), minHeight(inMinHeight), maxHeight(inMaxHeight),
      m_Style(GUIStyle::get_none())
{
    SetStyleNonVirtual(style);
    GUILayoutEntry::ApplyOptions(options);
}

GUILayoutEntry::~GUILayoutEntry() = default;

void GUILayoutEntry::SetStyleNonVirtual(GUIStyle* value)
{
    m_Style = ScriptRef<GUIStyle>(value);
    GUILayoutEntry::ApplyStyleSettings(value);
}

void GUILayoutEntry::set_style(GUIStyle* value)
{
    m_Style = ScriptRef<GUIStyle>(value);
    ApplyStyleSettings(value);
}

const ::RectOffset& GUILayoutEntry::get_margin() const
{
    static const ::RectOffset s_Zero;
    return m_Style != nullptr ? m_Style->m_Native.m_Margin : s_Zero;
}

void GUILayoutEntry::SetHorizontal(float x, float width)
{
    rect.m_XMin = x;
    rect.m_Width = width;
}

void GUILayoutEntry::SetVertical(float y, float height)
{
    rect.m_YMin = y;
    rect.m_Height = height;
}

void GUILayoutEntry::ApplyStyleSettings(GUIStyle* style)
{
    if (style == nullptr)
        style = GUIStyle::get_none();
    stretchWidth = style->get_fixedWidth() == 0.0f && style->get_stretchWidth() ? 1 : 0;
    stretchHeight = style->get_fixedHeight() == 0.0f && style->get_stretchHeight() ? 1 : 0;
    m_Style = ScriptRef<GUIStyle>(style);
}

void GUILayoutEntry::ApplyOptions(const GUILayoutOptionList* options)
{
    if (options == nullptr)
        return;
    using Type = GUILayoutOption::Type;
    for (const GUILayoutOption& option : *options)
    {
        switch (option.type)
        {
        case Type::fixedWidth:
            minWidth = maxWidth = option.FloatValue();
            stretchWidth = 0;
            break;
        case Type::fixedHeight:
            minHeight = maxHeight = option.FloatValue();
            stretchHeight = 0;
            break;
        case Type::minWidth:
            minWidth = option.FloatValue();
            if (maxWidth < minWidth)
                maxWidth = minWidth;
            break;
        case Type::maxWidth:
            maxWidth = option.FloatValue();
            if (minWidth > maxWidth)
                minWidth = maxWidth;
            stretchWidth = 0;
            break;
        case Type::minHeight:
            minHeight = option.FloatValue();
            if (maxHeight < minHeight)
                maxHeight = minHeight;
            break;
        case Type::maxHeight:
            maxHeight = option.FloatValue();
            if (minHeight > maxHeight)
                minHeight = maxHeight;
            stretchHeight = 0;
            break;
        case Type::stretchWidth:
            stretchWidth = option.IntValue();
            break;
        case Type::stretchHeight:
            stretchHeight = option.IntValue();
            break;
        default:
            break;
        }
    }
    if (maxWidth != 0.0f && maxWidth < minWidth)
        maxWidth = minWidth;
    if (maxHeight != 0.0f && maxHeight < minHeight)
        maxHeight = minHeight;
}

bool GUILayoutEntry::IsSpace() const
{
    return m_Style.Get() == GUILayoutUtility::get_spaceStyle();
}

std::string GUILayoutEntry::DescribeSelf(const char* typeName) const
{
    const std::string styleName = m_Style != nullptr ? m_Style->get_name() : std::string("<no style>");
    char line[256];
    std::snprintf(line, sizeof(line), "%s %s (%g, %g, %g, %g) w %g-%g%s h %g-%g%s", styleName.c_str(), typeName,
                  rect.get_xMin(), rect.get_xMax(), rect.get_yMin(), rect.get_yMax(), minWidth, maxWidth,
                  stretchWidth != 0 ? "+" : "", minHeight, maxHeight, stretchHeight != 0 ? "+" : "");
    return std::string(size_t(toStringIndent), ' ') + line;
}

std::string GUILayoutEntry::ToString() const
{
    return DescribeSelf("GUILayoutEntry");
}
} // namespace OrvaneEngine
