/*
 * Grows and shrinks rectangles by four integer edges, reading them through a record pointer that
 * leads either to the handle's own storage or into a style.
 */
#include "scripting-api/RectOffset.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/OrvaneString.h"

namespace OrvaneEngine
{
RectOffset::~RectOffset()
{
    // Before m_SourceStyle lets the style go: the slot lies inside it.
    if (m_CacheSlot != nullptr)
        *m_CacheSlot = nullptr;
}

// The slot receives a plain pointer that holds no reference; the destructor resets it, so the slot
// must outlive the view, which holding the style ensures.
ScriptRef<RectOffset> RectOffset::View(MonoObject* sourceStyle, ::RectOffset* record, RectOffset** cacheSlot)
{
    ScriptRef<RectOffset> view(new RectOffset());
    view->m_Record = record;
    view->m_SourceStyle = ScriptRef<MonoObject>(sourceStyle);
    view->m_CacheSlot = cacheSlot;
    if (cacheSlot != nullptr)
        *cacheSlot = view.Get();
    return view;
}

::RectOffset& RectOffset::Record() const
{
    if (m_Record == nullptr)
        throw System::NullReferenceException("GetRef");
    return *m_Record;
}

// Each edge becomes a float before the sum, so large edges cannot overflow int. Left 3 and right 5
// turn x 10, width 20 into x 7, width 28.
Rect RectOffset::Add(const Rect& r) const
{
    const ::RectOffset& o = Record();
    return Rect(r.m_XMin - float(o.m_Left), r.m_YMin - float(o.m_Top), r.m_Width + float(o.m_Left) + float(o.m_Right),
                r.m_Height + float(o.m_Top) + float(o.m_Bottom));
}

// The size is not clamped: width 4 less edges 3 and 5 becomes -4.
Rect RectOffset::Remove(const Rect& r) const
{
    const ::RectOffset& o = Record();
    return Rect(r.m_XMin + float(o.m_Left), r.m_YMin + float(o.m_Top), r.m_Width - float(o.m_Left) - float(o.m_Right),
                r.m_Height - float(o.m_Top) - float(o.m_Bottom));
}

std::string RectOffset::ToString() const
{
    const ::RectOffset& o = Record();
    return OrvaneString::Format("RectOffset (l:{0} r:{1} t:{2} b:{3})", o.m_Left, o.m_Right, o.m_Top, o.m_Bottom);
}

void RectOffset::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder(image, "OrvaneEngine", "RectOffset").Serializable().CppType<RectOffset>();
}
} // namespace OrvaneEngine
