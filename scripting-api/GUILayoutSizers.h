#pragma once
// The layout elements whose size is not known when they are made: the scroll group (its
// content keeps its natural size while the view itself can be squeezed, and it decides which
// scroll bars are needed), the aspect sizer (height from the placed width), the grid sizer
// (a grid of equal cells) and the word-wrap sizer (height measured at the placed width).
#include "scripting-api/GUILayoutGroup.h"

#include <vector>

namespace OrvaneEngine
{
class GUIContent;

class GUIScrollGroup : public GUILayoutGroup
{
public:
    GUIScrollGroup() = default;

    void CalcWidth() override;
    void CalcHeight() override;
    void SetHorizontal(float x, float width) override;
    void SetVertical(float y, float height) override;
    std::string ToString() const override { return DescribeGroup("GUIScrollGroup"); }

    float contentMinWidth = 0.0f, contentMaxWidth = 0.0f;
    float contentMinHeight = 0.0f, contentMaxHeight = 0.0f;
    float clientWidth = 0.0f, clientHeight = 0.0f;
    bool canScrollHorizontally = true, canScrollVertically = true;
    bool needsHorizontalScrollbar = false, needsVerticalScrollbar = false;
    ScriptRef<GUIStyle> horizontalScrollbar, verticalScrollbar;

private:
    // What a bar takes from the view; 0 without a style.
    float VerticalBarWidth() const;
    float HorizontalBarHeight() const;
};

class GUIAspectSizer : public GUILayoutEntry
{
public:
    GUIAspectSizer(float aspect, const GUILayoutOptionList* options);
    void CalcHeight() override;
    std::string ToString() const override { return DescribeSelf("GUIAspectSizer"); }

    float aspect;
};

class GUIGridSizer : public GUILayoutEntry
{
public:
    GUIGridSizer(const std::vector<ScriptRef<GUIContent>>& contents, int columns, GUIStyle* buttonStyle,
                 const GUILayoutOptionList* options);
    // The grid's rectangle from the automatic layout: added on the layout event.
    static Rect GetRect(const std::vector<ScriptRef<GUIContent>>& contents, int columns, GUIStyle* style,
                        const GUILayoutOptionList* options);
    int get_rows() const;
    std::string ToString() const override { return DescribeSelf("GUIGridSizer"); }

    int count;
    int columns;
    float minCellWidth = -1.0f, maxCellWidth = -1.0f;
    float minCellHeight = -1.0f, maxCellHeight = -1.0f;
};

class GUIWordWrapSizer : public GUILayoutEntry
{
public:
    GUIWordWrapSizer(GUIStyle* style, const GUIContent* content, const GUILayoutOptionList* options);
    ~GUIWordWrapSizer() override;
    void CalcWidth() override;
    void CalcHeight() override;
    std::string ToString() const override { return DescribeSelf("GUIWordWrapSizer"); }

    ScriptRef<GUIContent> content;
    float optionMinHeight;
    float optionMaxHeight;
};
} // namespace OrvaneEngine
