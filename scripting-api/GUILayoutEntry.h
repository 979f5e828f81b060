#pragma once
// GUILayoutEntry: one leaf of the automatic layout's tree (a control or a space), with its
// size limits per axis, stretch weights and style; GUILayoutOption: a size or stretch option a
// script passes with a control. The tree is measured bottom-up (CalcWidth, CalcHeight) and
// placed top-down (SetHorizontal, SetVertical), widths over the whole tree before heights.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Rect.h"

#include <string>
#include <variant>
#include <vector>

struct RectOffset;

namespace OrvaneEngine
{
class GUIStyle;

class GUILayoutOption
{
public:
    // Kinds 8 to 12 exist but nothing makes them; they are ignored.
    enum class Type : int
    {
        fixedWidth = 0,
        fixedHeight = 1,
        minWidth = 2,
        maxWidth = 3,
        minHeight = 4,
        maxHeight = 5,
        stretchWidth = 6,
        stretchHeight = 7,
        spacing = 13,
    };
    // The boxed value: a float for the size kinds, an int for the stretch and spacing kinds.
    using Value = std::variant<float, int>;

    GUILayoutOption(Type inType, Value inValue) : type(inType), value(inValue) {}
    // The unboxing casts; a value of the other type is an invalid-cast error.
    float FloatValue() const;
    int IntValue() const;

    Type type;
    Value value;
};
using GUILayoutOptionList = std::vector<GUILayoutOption>;

class GUILayoutEntry : public MonoObject
{
public:
    // A null style is the empty style.
    GUILayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style);
    // The style as given; then the options (null: none).
    GUILayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                   const GUILayoutOptionList* options);
    ~GUILayoutEntry() override;

    GUIStyle* get_style() const { return m_Style.Get(); }
    void set_style(GUIStyle* value);
    // The margins the stacking collapses: the style's, or a group's own.
    virtual const ::RectOffset& get_margin() const;

    virtual void CalcWidth() {}
    virtual void CalcHeight() {}
    virtual void SetHorizontal(float x, float width);
    virtual void SetVertical(float y, float height);
    virtual void ApplyStyleSettings(GUIStyle* style);
    virtual void ApplyOptions(const GUILayoutOptionList* options);
    virtual std::string ToString() const;

    // Clamping as the layout does it: a value below the minimum is the minimum even when the
    // minimum exceeds the maximum.
    static float ClampMinFirst(float value, float lo, float hi)
    {
        if (value < lo)
            return lo;
        if (value > hi)
            return hi;
        return value;
    }

    // Whether the entry is a space (its style is the layout's space style itself).
    bool IsSpace() const;

    float minWidth;
    float maxWidth;
    float minHeight;
    float maxHeight;
    Rect rect{0.0f, 0.0f, 0.0f, 0.0f};
    int stretchWidth = 0;
    int stretchHeight = 0;

    static inline const Rect dummyRect{0.0f, 0.0f, 1.0f, 1.0f};
    static inline int toStringIndent = 0;

protected:
    // The first line of ToString: indentation, style, type, edges, sizes.
    std::string DescribeSelf(const char* typeName) const;
    // Called by constructors, where the virtual of a derived class is not yet in place.
    void SetStyleNonVirtual(GUIStyle* value);

private:
    ScriptRef<GUIStyle> m_Style;
};
} // namespace OrvaneEngine
