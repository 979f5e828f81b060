/*
 * Converts script content to native content field by field, overwriting whatever the target held
 * before.
 */
#include "Runtime/IMGUI/MonoGUIContent.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
GUIContent s_TempGUIContent;

UTF16String ToUTF16(const MonoString* string)
{
    return string != nullptr ? UTF16String(string->text.c_str()) : UTF16String();
}
} // namespace

void MonoGUIContentToNative(ScriptingObjectPtr object, GUIContent& out)
{
    const auto* content = dynamic_cast<const MonoGUIContent*>(object);
    // The cast fails for null and for an object of another type alike. Both give empty content,
    // but only null is warned about.
    if (content == nullptr)
    {
        if (object == nullptr)
            WarningString("GUIContent is null. Use GUIContent.none.");
        out.m_Text = UTF16String();
        out.m_Tooltip = UTF16String();
        out.m_Image = PPtr<Texture>();
        return;
    }
    out.m_Text = ToUTF16(content->m_Text);
    out.m_Tooltip = ToUTF16(content->m_Tooltip);
    // No image becomes instance id 0.
    const int image = content->m_Image != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(content->m_Image) : 0;
    out.m_Image = PPtr<Texture>::FromInstanceID(image);
}

GUIContent& MonoGUIContentToTempNative(ScriptingObjectPtr content)
{
    MonoGUIContentToNative(content, s_TempGUIContent);
    // Two results held at once are the same object, showing the later content.
    return s_TempGUIContent;
}
