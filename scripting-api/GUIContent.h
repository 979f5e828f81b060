#pragma once
// GUIContent: what a GUI control shows, a text, an image and a tooltip. Controls given a bare
// text or image wrap it in one of three shared scratch contents (Temp), which are cleared at
// the end of every OnGUI call, so nothing holds a script's strings past it.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/ObjectRef.h"

#include <optional>
#include <string>
#include <vector>

struct GUIContent;

namespace OrvaneEngine
{
class Texture;

class GUIContent : public MonoObject
{
public:
    GUIContent() = default;
    explicit GUIContent(std::optional<std::string> text) : m_Text(std::move(text)) {}
    explicit GUIContent(const ObjectRef<Texture>& image) : m_Image(image) {}
    GUIContent(std::optional<std::string> text, const ObjectRef<Texture>& image)
        : m_Text(std::move(text)), m_Image(image)
    {
    }
    GUIContent(std::optional<std::string> text, std::string tooltip)
        : m_Text(std::move(text)), m_Tooltip(std::move(tooltip))
    {
    }
    GUIContent(const ObjectRef<Texture>& image, std::string tooltip) : m_Image(image), m_Tooltip(std::move(tooltip)) {}
    GUIContent(std::optional<std::string> text, const ObjectRef<Texture>& image, std::string tooltip)
        : m_Text(std::move(text)), m_Image(image), m_Tooltip(std::move(tooltip))
    {
    }
    GUIContent(const GUIContent& other) = default;
    // The copy constructor of scripts: a null source is a null-reference error.
    static ScriptRef<GUIContent> Copy(const GUIContent* src);

    // An absent text reads as empty; HasText tells them apart.
    std::string get_text() const { return m_Text.value_or(std::string()); }
    bool HasText() const { return m_Text.has_value(); }
    void set_text(std::optional<std::string> value) { m_Text = std::move(value); }
    const ObjectRef<Texture>& get_image() const { return m_Image; }
    void set_image(const ObjectRef<Texture>& value) { m_Image = value; }
    const std::string& get_tooltip() const { return m_Tooltip; }
    void set_tooltip(std::string value) { m_Tooltip = std::move(value); }

    // The control-id hint of the content: 0 for an absent or empty text.
    int get_hash() const;

    static GUIContent* get_none();
    // The shared scratch contents: each result is valid until the next call of its kind.
    static GUIContent* Temp(const std::string& t);
    static GUIContent* Temp(const std::string& t, const std::string& tooltip);
    static GUIContent* Temp(const ObjectRef<Texture>& i);
    static GUIContent* Temp(const ObjectRef<Texture>& i, const std::string& tooltip);
    static GUIContent* Temp(const std::string& t, const ObjectRef<Texture>& i);
    static std::vector<ScriptRef<GUIContent>> Temp(const std::vector<std::string>& texts);
    static std::vector<ScriptRef<GUIContent>> Temp(const std::vector<ObjectRef<Texture>>& images);
    static void ClearStaticCache();

    // The native content the style drawing reads: the strings are copied.
    void ToNative(::GUIContent& out) const;

    static void Register();

private:
    std::optional<std::string> m_Text = std::string();
    ObjectRef<Texture> m_Image;
    std::string m_Tooltip;
};
} // namespace OrvaneEngine
