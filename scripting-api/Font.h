#pragma once
// Font: a script's handle of an engine font, a bitmap font or a dynamic one over named OS
// fonts, with its metrics, its glyph cache and the texture-rebuilt notifications the UI uses
// to lay its texts out again once the glyph atlas was rebuilt. A null or destroyed font raises
// the null-reference exception.
#include "scripting-api/CharacterInfo.h"
#include "scripting-api/ObjectRef.h"

#include <functional>
#include <string>
#include <vector>

namespace TextRenderingPrivate
{
class Font;
}

namespace OrvaneEngine
{
class Material;

// The wrapper class of fonts, a distinct C++ type so the class table finds it.
struct FontObject : Object
{
};

class Font : public ObjectRef<>
{
public:
    // A new engine font, reset to its defaults; with a name, named.
    Font();
    explicit Font(const std::string& name);
    Font(std::nullptr_t) {}
    explicit Font(Object* wrapper) : ObjectRef<>(wrapper) {}
    static Font Of(TextRenderingPrivate::Font* native);
    TextRenderingPrivate::Font& Native() const;

    static Font CreateDynamicFontFromOSFont(const std::string& name, int size);
    static Font CreateDynamicFontFromOSFont(const std::vector<std::string>& names, int size);
    static std::vector<std::string> GetOSInstalledFontNames();
    // Four vertices a character and four more.
    static int GetMaxVertsForString(const std::string& str);

    // The material the font's glyphs draw with; its main texture is the glyph atlas.
    Material* get_material() const;
    void set_material(Material* material) const;
    bool get_dynamic() const;
    int get_fontSize() const;
    int get_ascent() const;
    int get_lineHeight() const;
    // The whole glyph table, converted field by field; a set replaces it.
    std::vector<CharacterInfo> get_characterInfo() const;
    void set_characterInfo(const std::vector<CharacterInfo>& value) const;
    std::vector<std::string> get_fontNames() const;
    void set_fontNames(const std::vector<std::string>& names) const;
    bool HasCharacter(char16_t c) const;
    // Size 0 is the font's own; the glyphs are cached at scale 1.
    void RequestCharactersInTexture(const std::u16string& characters, int size = 0,
                                    FontStyle style = FontStyle::Normal) const;
    // False when the glyph is not in the atlas.
    bool GetCharacterInfo(char16_t c, CharacterInfo& info, int size = 0, FontStyle style = FontStyle::Normal) const;

    // ---- Atlas rebuilds ----
    using RebuiltHandler = std::function<void(const Font&)>;
    // The static event every font's rebuild raises; returns a ticket for RemoveTextureRebuilt.
    static int AddTextureRebuilt(RebuiltHandler handler);
    static void RemoveTextureRebuilt(int ticket);
    // The font's own callback (one, replaced by each set; empty to clear).
    void set_textureRebuildCallback(std::function<void()> callback) const;
    // What the engine calls after a font's atlas was rebuilt: the static event, then the
    // font's own callback.
    static void InvokeTextureRebuilt_Internal(const Font& font);

    static void Register();
    static void ResetForTests();
};
} // namespace OrvaneEngine
