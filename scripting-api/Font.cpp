#include "scripting-api/Font.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextFormat.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/Material.h"

#include <map>
#include <mutex>

namespace OrvaneEngine
{
namespace
{
struct RebuiltHandlers
{
    std::mutex lock;
    std::map<int, Font::RebuiltHandler> handlers;
    int nextTicket = 1;
    // The fonts' own callbacks, by instance ID: the handle itself keeps no state.
    std::map<int, std::function<void()>> perFont;
};

RebuiltHandlers& Handlers()
{
    static RebuiltHandlers s_Handlers;
    return s_Handlers;
}

void Font_InvokeTextureRebuilt_Internal(MonoObject* font)
{
    Font::InvokeTextureRebuilt_Internal(Font(static_cast<Object*>(font)));
}

unsigned StyleOf(FontStyle style)
{
    return static_cast<unsigned>(style);
}
} // namespace

Font::Font() : Font(std::string()) {}

Font::Font(const std::string& name)
{
    auto* native = static_cast<TextRenderingPrivate::Font*>(
        ::Object::Produce(TextRenderingPrivate::Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (native == nullptr)
        return;
    native->Reset();
    native->SetName(name.c_str());
    native->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    *this = Of(native);
    // Without a script runtime there is no handle to hold it.
    if (GetWrapper() == nullptr)
        DestroySingleObject(native);
}

Font Font::Of(TextRenderingPrivate::Font* native)
{
    if (native == nullptr)
        return Font(nullptr);
    return Font(static_cast<Object*>(Scripting::ScriptingWrapperFor(native)));
}

TextRenderingPrivate::Font& Font::Native() const
{
    return static_cast<TextRenderingPrivate::Font&>(NativeObjectOrRaise(GetWrapper()));
}

Material* Font::get_material() const
{
    return Material::Of(Native().GetMaterial());
}

void Font::set_material(Material* material) const
{
    Native().SetMaterial(material != nullptr ? material->Native() : nullptr);
}

Font Font::CreateDynamicFontFromOSFont(const std::string& name, int size)
{
    return CreateDynamicFontFromOSFont(std::vector<std::string>{name}, size);
}

Font Font::CreateDynamicFontFromOSFont(const std::vector<std::string>& names, int size)
{
    return Of(TextRenderingPrivate::Font::CreateDynamicFont(names, size));
}

std::vector<std::string> Font::GetOSInstalledFontNames()
{
    std::vector<std::string> names;
    TextRenderingPrivate::Font::GetOSFontNames(names);
    return names;
}

int Font::GetMaxVertsForString(const std::string& str)
{
    int units = 0;
    for (unsigned char c : str)
        units += ((c & 0xC0) != 0x80) + (c >= 0xF0);
    return units * 4 + 4;
}

bool Font::get_dynamic() const
{
    return Native().IsDynamic();
}

int Font::get_fontSize() const
{
    return Native().GetFontSize();
}

int Font::get_ascent() const
{
    return static_cast<int>(Native().GetAscent());
}

int Font::get_lineHeight() const
{
    return static_cast<int>(Native().GetLineSpacing());
}

std::vector<CharacterInfo> Font::get_characterInfo() const
{
    const TextRenderingPrivate::Font::CharacterInfos& rects = Native().GetCharacterRects();
    std::vector<CharacterInfo> out;
    out.reserve(rects.size());
    for (const TextRenderingPrivate::CharacterInfo& r : rects)
    {
        CharacterInfo info;
        info.index = static_cast<int>(r.index);
        info.uv = Rect(r.uv.x, r.uv.y, r.uv.width, r.uv.height);
        info.vert = Rect(r.vert.x, r.vert.y, r.vert.width, r.vert.height);
        info.width = r.advance;
        info.size = r.size;
        info.style = static_cast<FontStyle>(r.style);
        info.flipped = r.flipped;
        out.push_back(info);
    }
    return out;
}

void Font::set_characterInfo(const std::vector<CharacterInfo>& value) const
{
    TextRenderingPrivate::Font& font = Native();
    TextRenderingPrivate::Font::CharacterInfos& rects = font.GetCharacterRects();
    rects.clear();
    rects.reserve(value.size());
    for (const CharacterInfo& info : value)
    {
        TextRenderingPrivate::CharacterInfo r;
        r.index = static_cast<unsigned>(info.index);
        r.uv = Rectf(info.uv.m_XMin, info.uv.m_YMin, info.uv.m_Width, info.uv.m_Height);
        r.vert = Rectf(info.vert.m_XMin, info.vert.m_YMin, info.vert.m_Width, info.vert.m_Height);
        r.advance = info.width;
        r.size = info.size;
        r.style = StyleOf(info.style);
        r.flipped = info.flipped;
        rects.push_back(r);
    }
    font.CacheRects();
}

std::vector<std::string> Font::get_fontNames() const
{
    return Native().GetFontNames();
}

void Font::set_fontNames(const std::vector<std::string>& names) const
{
    Native().SetFontNames(names);
}

bool Font::HasCharacter(char16_t c) const
{
    return Native().HasCharacter(c, 0, 0);
}

void Font::RequestCharactersInTexture(const std::u16string& characters, int size, FontStyle style) const
{
    TextRenderingPrivate::Font& font = Native();
    static const std::vector<TextRenderingPrivate::TextFormatChange> kNoFormat;
    font.CacheFontForText(reinterpret_cast<const uint16_t*>(characters.data()), static_cast<int>(characters.size()),
                          size, 1.0f, StyleOf(style), kNoFormat);
}

bool Font::GetCharacterInfo(char16_t c, CharacterInfo& info, int size, FontStyle style) const
{
    TextRenderingPrivate::Font& font = Native();
    if (!font.HasCharacterInTexture(c, size, StyleOf(style)))
        return false;
    Rectf vert, uv;
    bool flipped = false;
    font.GetCharacterRenderInfo(c, size, StyleOf(style), vert, uv, flipped);
    info.index = c;
    info.size = size;
    info.style = style;
    info.vert = Rect(vert.x, vert.y, vert.width, vert.height);
    info.uv = Rect(uv.x, uv.y, uv.width, uv.height);
    info.flipped = flipped;
    info.width = font.GetCharacterAdvance(c, size, StyleOf(style));
    return true;
}

int Font::AddTextureRebuilt(RebuiltHandler handler)
{
    RebuiltHandlers& h = Handlers();
    std::lock_guard<std::mutex> guard(h.lock);
    const int ticket = h.nextTicket++;
    h.handlers.emplace(ticket, std::move(handler));
    return ticket;
}

void Font::RemoveTextureRebuilt(int ticket)
{
    RebuiltHandlers& h = Handlers();
    std::lock_guard<std::mutex> guard(h.lock);
    h.handlers.erase(ticket);
}

void Font::set_textureRebuildCallback(std::function<void()> callback) const
{
    const int id = (Native(), GetInstanceID());
    RebuiltHandlers& h = Handlers();
    std::lock_guard<std::mutex> guard(h.lock);
    if (callback)
        h.perFont[id] = std::move(callback);
    else
        h.perFont.erase(id);
}

void Font::InvokeTextureRebuilt_Internal(const Font& font)
{
    // Copied out, so a handler may add or remove handlers while it runs.
    std::vector<RebuiltHandler> handlers;
    std::function<void()> own;
    {
        RebuiltHandlers& h = Handlers();
        std::lock_guard<std::mutex> guard(h.lock);
        for (const auto& entry : h.handlers)
            handlers.push_back(entry.second);
        const auto it = h.perFont.find(font.GetInstanceID());
        if (it != h.perFont.end())
            own = it->second;
    }
    for (const RebuiltHandler& handler : handlers)
        handler(font);
    if (own)
        own();
}

void Font::Register()
{
    MonoClass* klass =
        EngineClassBuilder("OrvaneEngine", "Font").Parent(EngineClass("Object")).Sealed().CppType<FontObject>();
    ManagedClassBuilder(klass).Method<&Font_InvokeTextureRebuilt_Internal>(
        "InvokeTextureRebuilt_Internal", METHOD_ATTRIBUTE_PRIVATE | METHOD_ATTRIBUTE_STATIC);
}

void Font::ResetForTests()
{
    RebuiltHandlers& h = Handlers();
    std::lock_guard<std::mutex> guard(h.lock);
    h.handlers.clear();
    h.perFont.clear();
}
} // namespace OrvaneEngine
