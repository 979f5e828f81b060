/*
 * Makes the contents that GUI controls draw and turns them into native ones. Single texts and
 * images are written into process-wide scratch objects that are handed out again and again, while
 * lists get new objects. ClearStaticCache empties the scratch objects, and ToNative copies a
 * content's values for the native side.
 */
#include "scripting-api/GUIContent.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "scripting-api/Texture.h"

namespace OrvaneEngine
{
namespace
{
struct ContentScratch
{
    // One object per kind, so wrapping an image does not overwrite a text content that is still in
    // use.
    ScriptRef<GUIContent> text{new GUIContent()};
    ScriptRef<GUIContent> image{new GUIContent()};
    ScriptRef<GUIContent> textImage{new GUIContent()};
};

ContentScratch& ContentScratchContents()
{
    static ContentScratch s_Scratch;
    return s_Scratch;
}

// FNV-1a: stable for the life of the process, which is all a control-id hint needs.
uint32_t ContentStringHash(const std::string& text)
{
    uint32_t hash = 2166136261u;
    // Reading bytes as unsigned keeps those above 127 from being sign-extended, which would flip
    // the hash's upper bits.
    for (unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    return hash;
}
} // namespace

ScriptRef<GUIContent> GUIContent::Copy(const GUIContent* src)
{
    if (src == nullptr)
        throw System::NullReferenceException(System::NullReferenceException::kNullReferenceMessage);
    return ScriptRef<GUIContent>(new GUIContent(*src));
}

int GUIContent::get_hash() const
{
    if (!m_Text.has_value() || m_Text->empty())
        return 0;
    // The product wraps at 32 bits and may come out negative: "a" hashes to 3826002220, times 37
    // leaves 4123128668, returned as -171838628.
    return static_cast<int>(ContentStringHash(*m_Text) * 37u);
}

GUIContent* GUIContent::get_none()
{
    // One object serves every caller, so a change made through the returned pointer shows up
    // everywhere. Its text is empty but present.
    static const ScriptRef<GUIContent> s_None(new GUIContent(std::string()));
    return s_None.Get();
}

GUIContent* GUIContent::Temp(const std::string& t)
{
    return Temp(t, std::string());
}

GUIContent* GUIContent::Temp(const std::string& t, const std::string& tooltip)
{
    GUIContent& scratch = *ContentScratchContents().text;
    scratch.m_Text = t;
    // Always written, even when empty: the overload without a tooltip passes an empty one, which
    // wipes what an earlier control left here.
    scratch.m_Tooltip = tooltip;
    return &scratch;
}

GUIContent* GUIContent::Temp(const ObjectRef<Texture>& i)
{
    return Temp(i, std::string());
}

GUIContent* GUIContent::Temp(const ObjectRef<Texture>& i, const std::string& tooltip)
{
    GUIContent& scratch = *ContentScratchContents().image;
    scratch.m_Image = i;
    scratch.m_Tooltip = tooltip;
    return &scratch;
}

GUIContent* GUIContent::Temp(const std::string& t, const ObjectRef<Texture>& i)
{
    GUIContent& scratch = *ContentScratchContents().textImage;
    scratch.m_Text = t;
    scratch.m_Image = i;
    return &scratch;
}

std::vector<ScriptRef<GUIContent>> GUIContent::Temp(const std::vector<std::string>& texts)
{
    std::vector<ScriptRef<GUIContent>> contents;
    contents.reserve(texts.size());
    // Each entry is its own object, since the contents of a list must exist side by side. Later
    // Temp calls do not touch them.
    for (const std::string& text : texts)
        contents.emplace_back(new GUIContent(text));
    return contents;
}

std::vector<ScriptRef<GUIContent>> GUIContent::Temp(const std::vector<ObjectRef<Texture>>& images)
{
    std::vector<ScriptRef<GUIContent>> contents;
    contents.reserve(images.size());
    for (const ObjectRef<Texture>& image : images)
        contents.emplace_back(new GUIContent(image));
    return contents;
}

void GUIContent::ClearStaticCache()
{
    ContentScratch& scratch = ContentScratchContents();
    // The text becomes absent, not just empty, so HasText is false until the next Temp call fills
    // it.
    scratch.text->m_Text.reset();
    scratch.text->m_Tooltip.clear();
    scratch.image->m_Image = ObjectRef<Texture>();
    scratch.image->m_Tooltip.clear();
    scratch.textImage->m_Text.reset();
    scratch.textImage->m_Image = ObjectRef<Texture>();
}

void GUIContent::ToNative(::GUIContent& out) const
{
    out.m_Text = UTF16String(m_Text.has_value() ? m_Text->c_str() : "");
    out.m_Tooltip = UTF16String(m_Tooltip.c_str());
    // The wrapper is tested first, so an unset image becomes id 0, meaning no texture, without
    // asking the reference for an id.
    const int image = m_Image.GetWrapper() != nullptr ? m_Image.GetInstanceID() : 0;
    out.m_Image = PPtr<::Texture>::FromInstanceID(image);
}

void GUIContent::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder(image, "OrvaneEngine", "GUIContent")
        .Parent(mono_orvane_defaults().objectClass)
        .Serializable()
        .CppType<GUIContent>();
}
} // namespace OrvaneEngine
