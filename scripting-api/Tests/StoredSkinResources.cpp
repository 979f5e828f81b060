/*
 * Builds a small default resources file that holds just the game skin and what it needs, and loads
 * the built-in resources from it. Write cuts the wanted entries out of the full JSON source, lets
 * the caller edit them, builds the binary file, lets the caller edit its bytes, and then
 * initialises the resources through remapped paths. SourceEntriesOf goes the other way and prints
 * a live skin as source entries of the same layout. The object also owns the set-up it needed, and
 * its destructor takes everything down in dependency order.
 */
#include "scripting-api/Tests/StoredSkinResources.h"

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "scripting-api/GUIBuiltinSkin.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIStyle.h"
#include "tools/content-builder/ContentBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace IMGUIStoredSkinTesting
{
namespace
{
constexpr int64_t kSkinFileID = 11000, kSkinScriptFileID = 12001, kFirstTexture = 11001, kLastTexture = 11026;
// The access dialog's script and warning icon, which its window draws with the skin's textures.
constexpr int64_t kDialogScriptFileID = 11999, kWarningIconFileID = 10411;

// Decides which objects of the full source survive in the cut-down one. The texture range includes
// both of its ends.
bool IsSkinEntry(int64_t id)
{
    return id == kSkinFileID || id == kSkinScriptFileID || (id >= kFirstTexture && id <= kLastTexture) ||
           id == kDialogScriptFileID || id == kWarningIconFileID;
}

// The shortest text that reads back as the same float.
std::string SkinNumber(float value)
{
    char text[32];
    // Nine significant digits are enough to restore any float, so the loop need not go further.
    // For 0.1f the first try, "0.1", already reads back equal and ends it.
    for (int digits = 1; digits <= 9; ++digits)
    {
        std::snprintf(text, sizeof(text), "%.*g", digits, double(value));
        if (std::strtof(text, nullptr) == value)
            break;
    }
    return text;
}

// Turns a live object's instance ID into the file ID that the source uses, by searching the
// built-in resources. ID 0 and objects that are not built-in resources both become null, so the
// resources must be loaded for a reference to survive.
std::string SkinReference(int instanceID)
{
    if (instanceID == 0)
        return "null";
    for (const BuiltinResourceManager::Resource& resource : GetBuiltinResourceManager().GetResources())
        if (resource.instanceID == instanceID)
            return "{\"id\": " + std::to_string(resource.fileID) + "}";
    return "null";
}

std::string SkinColour(const ColorRGBAf& c)
{
    return "{\"r\": " + SkinNumber(c.r) + ", \"g\": " + SkinNumber(c.g) + ", \"b\": " + SkinNumber(c.b) +
           ", \"a\": " + SkinNumber(c.a) + "}";
}

std::string SkinOffset(const ::RectOffset& o)
{
    return "{\"m_Left\": " + std::to_string(o.m_Left) + ", \"m_Right\": " + std::to_string(o.m_Right) +
           ", \"m_Top\": " + std::to_string(o.m_Top) + ", \"m_Bottom\": " + std::to_string(o.m_Bottom) + "}";
}

const char* SkinFlag(bool value)
{
    return value ? "true" : "false";
}

// Prints one style as a JSON object. The opening brace gets no indent because the caller has just
// written the key; indent applies to the lines that follow. There is no trailing comma or newline,
// so the result fits both a named field and an array element.
std::string SkinStyle(const ::GUIStyle& s, const char* indent)
{
    std::ostringstream out;
    const char* stateNames[8] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                 "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
    // Must keep the order of stateNames, since one index picks the name and the state.
    const ::GUIStyleState* states[8] = {&s.m_Normal,   &s.m_Hover,   &s.m_Active,   &s.m_Focused,
                                        &s.m_OnNormal, &s.m_OnHover, &s.m_OnActive, &s.m_OnFocused};
    out << "{\"m_Name\": \"" << s.m_Name << "\",";
    for (int i = 0; i < 8; ++i)
        out << "\n"
            << indent << "  \"" << stateNames[i]
            << "\": {\"m_Background\": " << SkinReference(states[i]->m_Background.GetInstanceID())
            << ", \"m_TextColor\": " << SkinColour(states[i]->m_TextColor) << "},";
    out << "\n"
        << indent << "  \"m_Border\": " << SkinOffset(s.m_Border) << ", \"m_Margin\": " << SkinOffset(s.m_Margin)
        << ",";
    out << "\n"
        << indent << "  \"m_Padding\": " << SkinOffset(s.m_Padding) << ", \"m_Overflow\": " << SkinOffset(s.m_Overflow)
        << ",";
    out << "\n"
        << indent << "  \"m_Font\": " << SkinReference(s.m_Font.GetInstanceID()) << ", \"m_FontSize\": " << s.m_FontSize
        << ", \"m_FontStyle\": " << s.m_FontStyle << ", \"m_Alignment\": " << s.m_Alignment
        << ", \"m_WordWrap\": " << SkinFlag(s.m_WordWrap) << ", \"m_RichText\": " << SkinFlag(s.m_RichText) << ",";
    out << "\n"
        << indent << "  \"m_TextClipping\": " << s.m_TextClipping << ", \"m_ImagePosition\": " << s.m_ImagePosition
        << ", \"m_ContentOffset\": {\"x\": " << SkinNumber(s.m_ContentOffset.x)
        << ", \"y\": " << SkinNumber(s.m_ContentOffset.y) << "}, \"m_FixedWidth\": " << SkinNumber(s.m_FixedWidth)
        << ", \"m_FixedHeight\": " << SkinNumber(s.m_FixedHeight) << ",";
    out << "\n"
        << indent << "  \"m_StretchWidth\": " << SkinFlag(s.m_StretchWidth)
        << ", \"m_StretchHeight\": " << SkinFlag(s.m_StretchHeight) << "}";
    return out.str();
}

// Indexed by BuiltinStyle, so the order must be that of the enum. A surplus name fails to compile,
// but a missing one would leave a null pointer at the end.
const char* const kSkinStyleFields[OrvaneEngine::GUISkin::kBuiltinStyleCount] = {
    "m_box",
    "m_button",
    "m_toggle",
    "m_label",
    "m_textField",
    "m_textArea",
    "m_window",
    "m_horizontalSlider",
    "m_horizontalSliderThumb",
    "m_verticalSlider",
    "m_verticalSliderThumb",
    "m_horizontalScrollbar",
    "m_horizontalScrollbarThumb",
    "m_horizontalScrollbarLeftButton",
    "m_horizontalScrollbarRightButton",
    "m_verticalScrollbar",
    "m_verticalScrollbarThumb",
    "m_verticalScrollbarUpButton",
    "m_verticalScrollbarDownButton",
    "m_scrollView",
};
} // namespace

std::string DefaultResourcesSourcePath()
{
    return std::string(ORVANE_BUILTIN_CONTENT_DIR) + "/orvane default resources.json";
}

StoredSkinResources::StoredSkinResources()
{
    // Sets up the managers only if none exist, and remembers having done so, so that a manager
    // made by someone else is not torn down by the destructor.
    if (GetPersistentManagerPtr() == nullptr)
    {
        // The stored file's blocks come through the read thread.
        InitializeAsyncReadManager();
        InitPathNamePersistentManager();
        m_OwnsPersistentManager = true;
    }
}

StoredSkinResources::~StoredSkinResources()
{
    // The skin holds the resources' objects: it goes first.
    OrvaneEngine::ResetBuiltinGameSkinForTests();
    OrvaneEngine::GUISkin::ResetForTests();
    BuiltinResourceManager::DestroyAllResources();
    BuiltinResourceManager::StaticDestroy();
    // The managers go after the resources that were loaded through them, in the reverse order of
    // their creation.
    if (m_OwnsPersistentManager)
    {
        CleanupPersistentManager();
        CleanupAsyncReadManager();
    }
}

bool StoredSkinResources::Write(const EditSource& editSource, const EditBytes& editBytes, std::string* error)
{
    std::string reason;
    // The caller may pass no error string; the local one then takes the text, so the code below
    // can write to why without checking.
    std::string& why = error != nullptr ? *error : reason;
    std::string text;
    if (!ReadContentText(DefaultResourcesSourcePath(), text))
    {
        why = "the default resources' source cannot be read";
        return false;
    }
    // The source lists one object an entry, each starting a line of its own.
    const size_t objects = text.find("\"objects\": [");
    // Searches from the back for a bracket indented by two spaces, which closes the object list.
    // Arrays inside entries are indented deeper and do not match.
    const size_t end = text.rfind("\n  ]");
    if (objects == std::string::npos || end == std::string::npos || end < objects)
    {
        why = "the default resources' source is not a content source";
        return false;
    }
    // The newline and the exact four spaces belong to the pattern: they keep references such as
    // {"id": 12001} inside an entry from being taken for the start of a new one.
    const std::string kEntryStart = "\n    {\"id\": ";
    std::vector<std::string> kept;
    for (size_t at = text.find(kEntryStart, objects); at != std::string::npos && at < end;)
    {
        const size_t next = text.find(kEntryStart, at + 1);
        // For the last entry next is npos, so the smaller value, end, cuts it off at the closing
        // bracket. The + 1 drops the leading newline.
        std::string entry = text.substr(at + 1, std::min(next, end) - at - 1);
        // Separators are removed here and put back when the entries are joined, so the caller may
        // reorder, add or drop entries without minding commas.
        while (!entry.empty() && (entry.back() == '\n' || entry.back() == ','))
            entry.pop_back();
        // The entry has lost its newline, so its number starts one character earlier than the
        // pattern's length. For an entry that begins with {"id": 11000, the conversion reads 11000
        // and stops at the comma.
        if (IsSkinEntry(std::stoll(entry.substr(kEntryStart.size() - 1))))
            kept.push_back(entry);
        at = next;
    }
    if (editSource)
        editSource(kept);
    std::string written = text.substr(0, objects) + "\"objects\": [";
    for (size_t i = 0; i < kept.size(); ++i)
        written += (i == 0 ? "\n" : ",\n") + kept[i];
    written += "\n  ]\n}\n";

    // The textures' texels beside the source, as the build folder has them.
    std::filesystem::create_directories(m_Folder.Path("GameSkin"));
    // Overwriting lets Write run more than once on the same folder.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(ORVANE_BUILTIN_CONTENT_DIR) + "/GameSkin"))
        std::filesystem::copy_file(entry.path(), m_Folder.Path("GameSkin/" + entry.path().filename().string()),
                                   std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(std::string(ORVANE_BUILTIN_CONTENT_DIR) + "/WarningSign.rgba32",
                               m_Folder.Path("WarningSign.rgba32"), std::filesystem::copy_options::overwrite_existing);
    m_Folder.Write("skin.json", written);
    std::string inlined;
    if (!ReadContentSource(m_Folder.Path("skin.json"), inlined, why))
        return false;

    const std::string stored = m_Folder.Path("resources");
    // Both names lead to the one stored file, so the resources are found whichever of them is
    // asked for.
    GetPersistentManager().SetPathRemap("library/orvane default resources", stored);
    GetPersistentManager().SetPathRemap(kDefaultResourcesPath, stored);
    ContentFile file;
    if (!BuildContentFile(inlined, file, why))
        return false;
    if (editBytes)
        editBytes(file.bytes);
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the file is opened again below.
    std::ofstream(stored, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
    // Building looked the file up before it existed; it is opened afresh, as the app opens it.
    GetPersistentManager().UnloadStream("library/orvane default resources");
    BuiltinResourceManager::InitializeAllResources();
    return true;
}

// Gives the script entry and the skin entry in the layout that Write searches for, with four
// spaces before the brace and the id first. The field types are listed in the same order as the
// values that follow them: font, built-in styles, custom styles, settings.
std::string StoredSkinResources::SourceEntriesOf(const OrvaneEngine::GUISkin& skin)
{
    std::ostringstream out;
    out << "    {\"id\": 12001, \"class\": \"MonoScript\", \"name\": \"GUISkin\", \"fields\": {\n"
        << "      \"m_ClassName\": \"GUISkin\", \"m_Namespace\": \"OrvaneEngine\", \"m_AssemblyName\": "
           "\"OrvaneEngine.dll\"}},\n";
    out << "    {\"id\": 11000, \"class\": \"MonoBehaviour\", \"name\": \"GameSkin\",\n"
        << "      \"scriptFields\": [[\"m_font\", \"PPtr<$Font>\"],";
    for (const char* field : kSkinStyleFields)
        out << "\n        [\"" << field << "\", \"GUIStyle\"],";
    out << "\n        [\"m_customStyles\", \"GUIStyle[]\"], [\"m_settings\", \"GUISettings\"]],\n";
    out << "      \"fields\": {\"m_Script\": {\"id\": 12001}, \"m_font\": "
        << SkinReference(skin.get_font().GetWrapper() != nullptr ? skin.get_font().GetWrapper()->m_InstanceID.load()
                                                                 : 0)
        << ",";
    for (int i = 0; i < OrvaneEngine::GUISkin::kBuiltinStyleCount; ++i)
        out << "\n        \"" << kSkinStyleFields[i]
            << "\": " << SkinStyle(skin.GetBuiltin(OrvaneEngine::GUISkin::BuiltinStyle(i))->m_Native, "        ")
            << ",";
    out << "\n        \"m_customStyles\": [";
    const auto custom = skin.get_customStyles();
    bool first = true;
    // Without custom styles the loop is skipped and the field becomes an empty array.
    if (custom.has_value())
        for (const ScriptRef<OrvaneEngine::GUIStyle>& style : *custom)
        {
            out << (first ? "\n          " : ",\n          ")
                << (style != nullptr ? SkinStyle(style->m_Native, "          ") : std::string("{}"));
            first = false;
        }
    out << "],";
    const OrvaneEngine::GUISettings& settings = *skin.get_settings();
    const auto colour = [](const OrvaneEngine::Color& c) { return SkinColour(ColorRGBAf(c.r, c.g, c.b, c.a)); };
    // The three braces at the end close the settings, the fields and the entry.
    out << "\n        \"m_settings\": {\"m_doubleClickSelectsWord\": "
        << SkinFlag(settings.get_doubleClickSelectsWord())
        << ", \"m_tripleClickSelectsLine\": " << SkinFlag(settings.get_tripleClickSelectsLine())
        << ",\n          \"m_cursorColor\": " << colour(settings.get_cursorColor())
        << ", \"m_cursorFlashSpeed\": " << SkinNumber(settings.GetStoredCursorFlashSpeed())
        << ",\n          \"m_selectionColor\": " << colour(settings.get_selectionColor()) << "}}},\n";
    return out.str();
}
} // namespace IMGUIStoredSkinTesting
