/*
 * Supplies default text settings, repairs loaded ones and registers their stored layout. Register
 * ties each serialized name to a member's offset, so the runtime can fill the fields directly;
 * OnAfterDeserialize then brings the sizes and line spacing into range. The class pointer is kept
 * in one static slot that Register fills and Class reads.
 */
#include "scripting-api/UI/FontData.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/UI/UIStoredFields.h"

#include <algorithm>
#include <cmath>

namespace OrvaneEngine::UI
{
namespace
{
MonoClass*& FontDataClass()
{
    static MonoClass* s_Class = nullptr;
    return s_Class;
}
} // namespace

ScriptRef<FontData> FontData::defaultFontData()
{
    // Each call makes a new object, so a caller may change its copy without affecting others.
    // Members not assigned below keep what construction gave them.
    ScriptRef<FontData> data = Scripting::New<FontData>();
    data->m_FontSize = 14;
    data->m_MinSize = 10;
    data->m_MaxSize = 40;
    data->m_RichText = true;
    data->m_LineSpacing = 1.0f;
    return data;
}

void FontData::OnAfterDeserialize()
{
    // The font size must be clamped first because it bounds the other two: minimum <= size <=
    // maximum. A stored size of 14 with minimum 20 and maximum 8 ends as 14, 14, 14. A size of 500
    // becomes 300, which keeps the limits of the last clamp in order.
    m_FontSize = std::clamp(m_FontSize, 0, 300);
    m_MinSize = std::clamp(m_MinSize, 0, m_FontSize);
    m_MaxSize = std::clamp(m_MaxSize, m_FontSize, 300);
    // A stored spacing that is no number would put every line of the text at NaN or infinity.
    if (!std::isfinite(m_LineSpacing))
    {
        ErrorString("FontData: the stored line spacing is not a finite number; 1 is used.");
        m_LineSpacing = 1.0f;
    }
}

MonoClass* FontData::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.UI.dll");
    ManagedClassBuilder builder(image, "OrvaneEngine.UI", "FontData");
    builder.Parent(mono_orvane_defaults().objectClass)
        .Serializable()
        .Implements(StoredFields::SerializationReceiverInterface())
        .CppType<FontData>()
        .Method<&FontData::OnBeforeSerialize>("OnBeforeSerialize")
        .Method<&FontData::OnAfterDeserialize>("OnAfterDeserialize");
    StoredFields fields(builder, false);
    // These strings are the names in stored data, so renaming one would cut it off from values
    // already saved. Style, alignment and overflow are stored as plain integers.
    fields.Engine("m_Font", "Font", ORVANE_SCRIPT_FIELD_OFFSET(FontData, m_Font));
    fields.Int("m_FontSize", ORVANE_SCRIPT_FIELD_OFFSET(FontData, m_FontSize));
    fields.Int("m_FontStyle", ORVANE_SCRIPT_FIELD_OFFSET(FontData, m_FontStyle));
    fields.Bool("m_BestFit", ORVANE_SCRIPT_FIELD_OFFSET(FontData, m_BestFit));
    fields.Int("m_MinSize", ORVANE_SCRIPT_FIELD_OFFSET(FontData, m_MinSize));
    fields.Int("m_MaxSize", ORVANE_SCRIPT_FIELD_OFFSET(FontData, m_MaxSize));
    fields.Int("m_Alignment", ORVANE_SCRIPT_FIELD_OFFSET(FontData, m_Alignment));
    fields.Bool("m_AlignByGeometry", ORVANE_SCRIPT_FIELD_OFFSET(FontData, m_AlignByGeometry));
    fields.Bool("m_RichText", ORVANE_SCRIPT_FIELD_OFFSET(FontData, m_RichText));
    fields.Int("m_HorizontalOverflow", ORVANE_SCRIPT_FIELD_OFFSET(FontData, m_HorizontalOverflow));
    fields.Int("m_VerticalOverflow", ORVANE_SCRIPT_FIELD_OFFSET(FontData, m_VerticalOverflow));
    fields.Float("m_LineSpacing", ORVANE_SCRIPT_FIELD_OFFSET(FontData, m_LineSpacing));
    FontDataClass() = builder.Get();
    return FontDataClass();
}

MonoClass* FontData::Class()
{
    // Null until Register has run.
    return FontDataClass();
}
} // namespace OrvaneEngine::UI
