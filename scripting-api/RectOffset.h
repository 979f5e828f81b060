#pragma once
// RectOffset: four integer edges (a layout group's padding, a GUI style's border, margin,
// padding and overflow). A handle to a native record: one of its own, or a view into the
// record of the style it came from, which it keeps alive. A reference type: groups compare
// offsets by identity, so assigning a new offset with the same values is still a change.
#include "Runtime/Scripting/Serialization/NativeValueWrappers.h"
#include "scripting-api/Rect.h"
#include "scripting-api/ScriptFloat.h"

#include <string>

namespace OrvaneEngine
{
struct RectOffset : ScriptingRectOffset
{
    // One edge of the record, read and written in place (offset->left = 3).
    class Side
    {
    public:
        Side(RectOffset& owner, int ::RectOffset::*field) : m_Owner(owner), m_Field(field) {}
        Side(const Side&) = delete;
        operator int() const { return m_Owner.Record().*m_Field; }
        Side& operator=(int value)
        {
            m_Owner.Record().*m_Field = value;
            return *this;
        }
        Side& operator=(const Side& other) { return *this = static_cast<int>(other); }

    private:
        RectOffset& m_Owner;
        int ::RectOffset::*m_Field;
    };

    RectOffset() = default;
    RectOffset(int inLeft, int inRight, int inTop, int inBottom)
    {
        m_Native = ::RectOffset{inLeft, inRight, inTop, inBottom};
    }
    RectOffset(const RectOffset&) = delete;
    RectOffset& operator=(const RectOffset&) = delete;
    ~RectOffset() override;
    // A view into a style's record; the style stays alive as long as the view. cacheSlot, when
    // given, is the style's pointer to the view, cleared when the view goes.
    static ScriptRef<RectOffset> View(MonoObject* sourceStyle, ::RectOffset* record, RectOffset** cacheSlot);

    int get_left() const { return Record().m_Left; }
    void set_left(int value) { Record().m_Left = value; }
    int get_right() const { return Record().m_Right; }
    void set_right(int value) { Record().m_Right = value; }
    int get_top() const { return Record().m_Top; }
    void set_top(int value) { Record().m_Top = value; }
    int get_bottom() const { return Record().m_Bottom; }
    void set_bottom(int value) { Record().m_Bottom = value; }
    // Sums as the script runtime's int arithmetic makes them: past the int range they wrap.
    int get_horizontal() const { return ScriptIntSum(Record().m_Left, Record().m_Right); }
    int get_vertical() const { return ScriptIntSum(Record().m_Top, Record().m_Bottom); }
    Rect Add(const Rect& r) const;
    Rect Remove(const Rect& r) const;
    std::string ToString() const;

    // The record; a handle without one raises the null-reference error "GetRef".
    ::RectOffset& Record() const;
    bool IsView() const { return m_Record != &m_Native; }

    // The script class "OrvaneEngine.RectOffset".
    static void Register();

    Side left{*this, &::RectOffset::m_Left};
    Side right{*this, &::RectOffset::m_Right};
    Side top{*this, &::RectOffset::m_Top};
    Side bottom{*this, &::RectOffset::m_Bottom};

private:
    ::RectOffset* m_Record = &m_Native;
    ScriptRef<MonoObject> m_SourceStyle;
    RectOffset** m_CacheSlot = nullptr;
};
} // namespace OrvaneEngine
