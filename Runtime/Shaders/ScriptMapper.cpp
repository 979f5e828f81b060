/*
 * Finds shaders by name, either in a global registry or in the dependency list a baked shader
 * carries, and translates old shader names to current ones on the way. The registry stores
 * object-to-name pairs and derives a name-to-objects index from them, rebuilt after each addition
 * and each read. FindPrismelShader joins both routes: it parses the shader it finds, and that
 * parse may call it again for further dependencies.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderParser/ShaderParserContext.h"

#include <algorithm>
#include <cstring>

ORVANE_IMPLEMENT_OBJECT(ScriptMapper, false)

namespace
{
// Player data is being written (bit 1 of the flags' top byte): the registry stays out unless
// shaders are preloaded.
constexpr TransferInstructionFlags kSerializeGameRelease = 1u << 25;
// Hidden and not saved: such an entry never replaces an earlier live one.
constexpr int kHideAndDontSaveFlags = 0x3D;

// One rename whose new name is not simply the old one with the prefix added.
struct LegacyName
{
    const char* oldName;
    const char* newName;
};

// The old names that only gained the "Legacy Shaders/" prefix.
constexpr const char* kPrefixedLegacyNames[] = {
    "Diffuse",
    "Bumped Specular",
    "Bumped Diffuse",
    "VertexLit",
    "Parallax Specular",
    "Parallax Diffuse",
    "Specular",
    "Diffuse Detail",
    "Decal",
    "Reflective/Bumped Diffuse",
    "Reflective/VertexLit",
    "Reflective/Parallax Specular",
    "Reflective/Parallax Diffuse",
    "Reflective/Specular",
    "Reflective/Diffuse",
    "Reflective/Bumped VertexLit",
    "Reflective/Bumped Specular",
    "Reflective/Bumped Unlit",
    "Self-Illumin/Bumped Diffuse",
    "Self-Illumin/Parallax Specular",
    "Self-Illumin/Parallax Diffuse",
    "Self-Illumin/Specular",
    "Self-Illumin/Diffuse",
    "Self-Illumin/Bumped Specular",
    "Self-Illumin/VertexLit",
    "Transparent/Bumped Diffuse",
    "Transparent/VertexLit",
    "Transparent/Parallax Specular",
    "Transparent/Parallax Diffuse",
    "Transparent/Specular",
    "Transparent/Diffuse",
    "Transparent/Bumped Specular",
    "Transparent/Cutout/VertexLit",
    "Transparent/Cutout/Soft Edge Unlit",
    "Transparent/Cutout/Specular",
    "Transparent/Cutout/Diffuse",
    "Transparent/Cutout/Bumped Specular",
    "Transparent/Cutout/Bumped Diffuse",
    "Lightmapped/VertexLit",
    "Lightmapped/Diffuse",
    "Lightmapped/Specular",
    "Lightmapped/Bumped Diffuse",
    "Lightmapped/Bumped Specular",
    "Diffuse Fast",
};

// Leading spaces are part of the old names and matching is exact: " Diffuse" is found here and
// "Diffuse" in the table above, both leading to "Legacy Shaders/Diffuse". Trimming a name before
// the lookup would lose these entries.
constexpr LegacyName kRenamedLegacyNames[] = {
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};
// Catches an entry dropped or added by accident: 44 prefixed names plus 34 renamed ones. A
// deliberate change to the size of either table has to change the total here too.
static_assert(sizeof(kPrefixedLegacyNames) / sizeof(kPrefixedLegacyNames[0]) +
                      sizeof(kRenamedLegacyNames) / sizeof(kRenamedLegacyNames[0]) ==
                  78,
              "78 old names");

// The prefixed names, built once.
const std::vector<std::string>& PrefixedNewNames()
{
    // Built on the first call and not modified afterwards, so the c_str() pointers handed out stay
    // valid. The order follows kPrefixedLegacyNames, which lets one index serve both.
    static const std::vector<std::string> s_Names = []
    {
        std::vector<std::string> names;
        for (const char* name : kPrefixedLegacyNames)
            names.push_back(std::string("Legacy Shaders/") + name);
        return names;
    }();
    return s_Names;
}
} // namespace

// Searches linearly, the prefixed table first. "Bumped Diffuse" matches at index 2 and gives
// "Legacy Shaders/Bumped Diffuse"; a name that is already current gives null. The returned text is
// static and must not be freed.
const char* GetNonLegacyShaderName(const std::string& name)
{
    const size_t prefixedCount = sizeof(kPrefixedLegacyNames) / sizeof(kPrefixedLegacyNames[0]);
    for (size_t i = 0; i < prefixedCount; ++i)
        if (name == kPrefixedLegacyNames[i])
            return PrefixedNewNames()[i].c_str();
    for (const LegacyName& legacy : kRenamedLegacyNames)
        if (name == legacy.oldName)
            return legacy.newName;
    return nullptr;
}

// ---- The name index ----

template<class T>
T* NameToObjectMap<T>::Find(const std::string& name) const
{
    // Candidates are visited in the order Rebuild inserted them. With live entries A, B and C,
    // where only B has all the 0x3D bits, A is taken first, B is passed over and C ends as the
    // result; if B were alone, it would be returned. Flags of 0x1D lack one of the bits and so
    // count as ordinary.
    T* found = nullptr;
    auto range = m_NameToObject.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        T* object = it->second;
        // A stored reference may no longer resolve to an object; such entries stay in the index
        // and are skipped here.
        if (!object)
            continue;
        if (!found || (object->GetHideFlags() & kHideAndDontSaveFlags) != kHideAndDontSaveFlags)
            found = object;
    }
    return found;
}

template<class T>
void NameToObjectMap<T>::Add(T* object, const std::string& name)
{
    // An object has one name, so adding it again under another replaces the old one. The full
    // rebuild then removes the old name from the index, at a cost that grows with the registry for
    // every single addition.
    m_ObjectToName[PPtr<T>(object)] = name;
    Rebuild();
}

template<class T>
void NameToObjectMap<T>::Rebuild()
{
    // The multimap accepts duplicates, so without the clear a rebuild would add the entries a
    // second time. Equal names keep insertion order, which here is the PPtr order of
    // m_ObjectToName and not the order of the Add calls.
    m_NameToObject.clear();
    for (const auto& entry : m_ObjectToName)
        m_NameToObject.emplace(entry.second, entry.first);
}

// The member bodies are in this .cpp, so other source files link against this instantiation; a map
// of another type needs a line of its own.
template class NameToObjectMap<Shader>;

// ---- The registry manager ----

void RegisterClass_ScriptMapper()
{
    RegisterInitializeClassCallback(ScriptMapper::kClassID, &ScriptMapper::RegisterClass, nullptr, nullptr, nullptr);
}

ScriptMapper::ScriptMapper(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

Shader* ScriptMapper::FindShader(const std::string& name) const
{
    // The exact name is tried first, so a registered shader that itself bears an old name such as
    // "Diffuse" wins over the renamed one.
    if (Shader* shader = m_Shaders.Find(name))
        return shader;
    if (const char* current = GetNonLegacyShaderName(name))
        return m_Shaders.Find(current);
    return nullptr;
}

ScriptMapper& GetScriptMapper()
{
    // The cast is unchecked, so callers need the manager to exist; GetScriptMapperPtr is the form
    // for when it may be absent.
    return static_cast<ScriptMapper&>(GetManagerFromContext(ManagerContext::kScriptMapper));
}

ScriptMapper* GetScriptMapperPtr()
{
    return dynamic_object_cast<ScriptMapper>(GetManagerPtrFromContext(ManagerContext::kScriptMapper));
}

Shader* FindPrismelShader(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool useDependencies)
{
    // Parsing overwrites this global, and the caller may be in the middle of a parse that still
    // needs its own name. The value is put back at the single exit below.
    const std::string savedName = Prismel::g_LastParsedShaderName;
    Shader* result = nullptr;
    if (useDependencies)
    {
        const char* current = GetNonLegacyShaderName(name);
        // Parsing a dependency may look dependencies up again; walk a copy of the list.
        const std::vector<PPtr<Shader>> list = dependencies;
        for (const PPtr<Shader>& reference : list)
        {
            Shader* shader = reference;
            if (!shader)
                continue;
            // The name is read after the parse, so dependencies listed ahead of the match get
            // parsed as well.
            shader->ParseShaderIfNeeded();
            const std::string parsedName = shader->GetScriptClassName();
            // The first list entry matching either name wins, so an entry with the current name
            // can beat a later one with the old name. FindShader differs: it searches the whole
            // registry for the exact name first.
            if (parsedName == name || (current && parsedName == current))
            {
                result = shader;
                break;
            }
        }
    }
    else if (ScriptMapper* mapper = GetScriptMapperPtr())
    {
        result = mapper->FindShader(name);
    }
    if (result)
    {
        // Needed for the registry route, where this call has parsed nothing yet. That route alone
        // extends dependencies, and the search keeps a shader from being listed twice; with
        // useDependencies the list stays as it was.
        result->ParseShaderIfNeeded();
        if (!useDependencies &&
            std::find(dependencies.begin(), dependencies.end(), PPtr<Shader>(result)) == dependencies.end())
            dependencies.push_back(PPtr<Shader>(result));
    }
    Prismel::g_LastParsedShaderName = savedName;
    return result;
}

// ---- Serialisation ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class T>
template<class TransferFunction>
void NameToObjectMap<T>::Transfer(TransferFunction& transfer)
{
    // The pairs alone are stored, so the index would be stale after a read without the rebuild.
    transfer.Transfer(m_ObjectToName, "m_ObjectToName");
    if constexpr (TransferFunction::IsReading())
        Rebuild();
}

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // On a read, m_PreloadShaders still holds its earlier value here, because the stored one comes
    // in further down.
    const bool leaveOutRegistry = (transfer.GetFlags() & kSerializeGameRelease) != 0 && !m_PreloadShaders;
    if (!leaveOutRegistry)
        transfer.Transfer(m_Shaders, "m_Shaders");
    // A plain bool holds no object reference, so a pass that remaps references has no use for it.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)
