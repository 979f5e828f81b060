/*
 * Pairs a shader with property values and keywords and applies the shader's passes with them.
 * Values live in two places: m_SavedProperties, which is serialised, and the property sheet in a
 * reference-counted SharedMaterialData, which drawing reads. BuildProperties makes the sheet from
 * the shader's defaults with the saved values laid over them. Writers go through
 * GetWritableSharedMaterialData, which copies the block first if someone else holds it. Changes
 * mostly just set stale flags; SetPassFast and AcquireSharedMaterialData bring the hashes up to
 * date before the data is used.
 */
#include "Runtime/Shaders/Material.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderState.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <set>

namespace Orvane
{
ORVANE_IMPLEMENT_OBJECT(Material, false)

namespace
{
Material* s_DefaultMaterial = nullptr;
Material* s_DefaultDiffuseMaterial = nullptr;
// Materials that applied a pass since their caches were last reset.
std::set<Material*>* s_CachedPassMaterials = nullptr;

bool IsLive(Material* material)
{
    return material != nullptr && Object::IDToPointer(material->GetInstanceID()) == material;
}

// Null both for no shader and for a shader without a runtime form, so callers need one test for
// the two cases.
Prismel::IntShader* RuntimeShaderOf(const Shader* shader)
{
    return shader != nullptr ? shader->GetPrismelShader() : nullptr;
}
} // namespace

Material::Material(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

// After MainThreadCleanup the data pointer is already null and the release is skipped. The set may
// be gone too, once CleanupClass has run.
Material::~Material()
{
    if (s_CachedPassMaterials != nullptr)
        s_CachedPassMaterials->erase(this);
    if (m_SharedMaterialData != nullptr)
        m_SharedMaterialData->Release(kMemMaterial);
    m_SharedMaterialData = nullptr;
}

// If others still hold the data, the writable call gives this material its own copy first, so the
// flag is cleared there and their block stays built. The pointer is nulled so that the destructor
// does not release it again.
void Material::MainThreadCleanup()
{
    if (m_SharedMaterialData != nullptr)
    {
        // Nobody builds from a material that is going away.
        GetWritableSharedMaterialData().flags &= ~SharedMaterialData::kPropertiesBuilt;
        m_SharedMaterialData->Release(kMemMaterial);
        m_SharedMaterialData = nullptr;
    }
    if (s_CachedPassMaterials != nullptr)
        s_CachedPassMaterials->erase(this);
    m_InCachedPassList = false;
    Super::MainThreadCleanup();
}

// ---- Creation ----

Material* Material::CreateWithoutShader(int hideFlags)
{
    auto* material = static_cast<Material*>(Object::Produce(kClassID, 0, kMemMaterial, kCreateObjectDefault));
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    return material;
}

Material* Material::CreateMaterial(Shader& shader, int hideFlags, bool)
{
    Material* material = CreateWithoutShader(hideFlags);
    if (material == nullptr)
        return nullptr;
    material->SetName(shader.GetName());
    material->m_Shader = &shader;
    // BuildProperties sets this too, but it returns early for a shader without a runtime form; the
    // shared data should name the shader even then.
    material->GetWritableSharedMaterialData().shader = &shader;
    material->BuildProperties();
    return material;
}

// Starts from the source's saved values rather than its sheet, so a value held in the sheet alone,
// such as a matrix, is not carried over. GetInstantiatedMaterial copies the sheet as well.
Material* Material::CreateMaterial(const Material& source, int hideFlags, bool)
{
    Material* material = CreateWithoutShader(hideFlags);
    if (material == nullptr)
        return nullptr;
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->GetWritableSharedMaterialData().shader = source.GetShader();
    // Must come before BuildProperties, which lays the saved values over the shader's defaults;
    // added later, they would be missing from the sheet.
    material->m_SavedProperties.AddNewSerializedProps(source.m_SavedProperties);
    material->BuildProperties();
    material->CopySettingsFromOther(source);
    return material;
}

// The text first becomes a shader object of its own, with the same hide flags as the material made
// from it.
Material* Material::CreateMaterialFromString(const std::string& text, int hideFlags, bool)
{
    auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    if (shader == nullptr)
        return nullptr;
    shader->Reset();
    shader->SetHideFlags(hideFlags);
    shader->SetScript(text);
    shader->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return CreateMaterial(*shader, hideFlags);
}

Material* Material::GetDefault()
{
    if (!IsLive(s_DefaultMaterial))
        s_DefaultMaterial = CreateWithoutShader(61);
    return s_DefaultMaterial;
}

// Tries "Standard" from the script mapper, then the default shader, and as a last resort makes a
// material with no shader, so a missing shader alone does not lead to null.
Material* Material::GetDefaultDiffuseMaterial()
{
    if (!IsLive(s_DefaultDiffuseMaterial))
    {
        Shader* shader = GetScriptMapperPtr() != nullptr ? GetScriptMapper().FindShader("Standard") : nullptr;
        if (shader == nullptr)
            shader = Shader::GetDefault();
        s_DefaultDiffuseMaterial = shader != nullptr ? CreateMaterial(*shader, 61) : CreateWithoutShader(61);
    }
    return s_DefaultDiffuseMaterial;
}

void Material::InitializeClass()
{
    if (s_CachedPassMaterials == nullptr)
        s_CachedPassMaterials = new std::set<Material*>();
    // Shaders reparsed or found broken drop what materials cached of their passes.
    Shader::SetResetAllMaterialsCachedPassesCallback(&Material::ResetAllMaterialsCachedPasses);
}

void Material::CleanupClass()
{
    // Taken out before the set is deleted, so shaders no longer call into this class. A null set
    // is a state the other functions test for.
    Shader::SetResetAllMaterialsCachedPassesCallback(nullptr);
    delete s_CachedPassMaterials;
    s_CachedPassMaterials = nullptr;
    // Forgotten, not destroyed: the object model owns them.
    s_DefaultMaterial = nullptr;
    s_DefaultDiffuseMaterial = nullptr;
}

void Material::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The order matters: the keywords go in first because BuildProperties ends by hashing the
    // shadow caster with them. Clearing drops the built flag, so if the shader has no runtime form
    // yet, the next use tries again through EnsurePropertiesBuilt.
    ApplyKeywordText();
    ClearProperties();
    BuildProperties();
}

void Material::Reset()
{
    Super::Reset();
    ResetWithShader(m_Shader);
}

void Material::ResetWithShader(Shader* shader)
{
    m_CustomRenderQueue = -1;
    ClearProperties();
    // Emptied before the rebuild, which would otherwise lay the old values over the shader's
    // defaults again.
    m_SavedProperties.m_TexEnvs.clear();
    m_SavedProperties.m_Floats.clear();
    m_SavedProperties.m_Colors.clear();
    GetWritableSharedMaterialData().shader = shader;
    if (shader == nullptr && Shader::GetDefault() == nullptr)
        return;
    ApplyKeywordText();
    BuildProperties();
}

size_t Material::GetRuntimeMemorySize() const
{
    size_t size = Super::GetRuntimeMemorySize();
    if (ArePropertiesBuilt())
        size += m_SharedMaterialData->properties.GetSerializeSize() + 100;
    return size;
}

// ---- Serialisation ----

void Material::AddDefaultShaderPropertiesToSavedProperties()
{
    const Prismel::IntShader* runtime = RuntimeShaderOf(GetShader());
    if (runtime != nullptr && runtime->GetDefaultProperties() != nullptr)
        m_SavedProperties.AddNewPrismelProps(*runtime->GetDefaultProperties());
}

// The order of the Transfer calls is the serialised layout. Writing first adds the shader's
// default properties to the saved ones, so the stored material lists them too. Reading fills just
// the serialised members; AwakeFromLoad then derives the shared data from them.
template<class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    if constexpr (TransferFunction::IsWriting())
        AddDefaultShaderPropertiesToSavedProperties();
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Align();
    transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
    // The overrides are stored by name: tag ids are numbered per process.
    std::map<std::string, std::string> tags;
    if (!TransferFunction::IsReading())
        for (const auto& [tag, value] : m_TagOverrides)
            tags[shadertag::GetShaderTagName(tag)] = shadertag::GetShaderTagName(value);
    transfer.Transfer(tags, "stringTagMap");
    if (TransferFunction::IsReading())
    {
        // The map is sorted by name, so when there are too many tags the alphabetically first ones
        // are kept. The size is tested before each insert, and the error is logged once because
        // the loop ends there.
        m_TagOverrides.clear();
        for (const auto& [tag, value] : tags)
        {
            if (m_TagOverrides.size() >= kMaxOverrideTags)
            {
                ErrorStringObject(Format("Material '%s' has %d override tags; only the first %d are kept.", GetName(),
                                         static_cast<int>(tags.size()), static_cast<int>(kMaxOverrideTags))
                                      .c_str(),
                                  GetInstanceID());
                break;
            }
            m_TagOverrides[shadertag::GetShaderTagID(tag.c_str())] = shadertag::GetShaderTagID(value.c_str());
        }
    }
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

// ---- Shader, queue and tags ----

Shader* Material::GetShader() const
{
    Shader* shader = m_Shader;
    return shader != nullptr ? shader : Shader::GetDefault();
}

// The saved values stay and are laid over the new shader's defaults. The render queue does not
// stay: a queue set earlier is replaced by the new shader's, or by -1 if that shader has no
// runtime form.
void Material::SetShader(Shader* shader)
{
    m_Shader = shader;
    BuildProperties();
    const Prismel::IntShader* runtime = RuntimeShaderOf(shader);
    m_CustomRenderQueue = runtime != nullptr ? runtime->GetRenderQueue() : -1;
    InvalidateDisplayLists();
}

// Any queue from 0 up counts as set, so 0 is a real choice and -1 means "ask the shader". 2000 is
// the answer when there is no shader to ask.
int Material::GetActualRenderQueue() const
{
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    const Prismel::IntShader* runtime = RuntimeShaderOf(GetShader());
    return runtime != nullptr ? runtime->GetRenderQueue() : 2000;
}

// An override wins over the shader's own tag. The result is a tag id, with -1 for a tag that
// neither has.
int Material::GetTag(int tagID, bool currentSubShaderOnly) const
{
    auto it = m_TagOverrides.find(tagID);
    if (it != m_TagOverrides.end() && it->second >= 0)
        return it->second;
    const Prismel::IntShader* runtime = RuntimeShaderOf(GetShader());
    return runtime != nullptr ? runtime->GetTag(tagID, currentSubShaderOnly) : -1;
}

std::string Material::GetTag(const std::string& tag, bool currentSubShaderOnly, const std::string& defaultValue) const
{
    // A name never registered is no shader's tag nor an override: asking leaves no entry behind.
    const int tagID = shadertag::FindShaderTagID(tag.c_str());
    if (tagID < 0)
        return defaultValue;
    const int value = GetTag(tagID, currentSubShaderOnly);
    return value < 0 ? defaultValue : std::string(shadertag::GetShaderTagName(value));
}

// Looks at the overrides alone; the shader's own tags are not consulted.
int Material::GetOverrideTag(int tagID) const
{
    auto it = m_TagOverrides.find(tagID);
    return it != m_TagOverrides.end() ? it->second : -1;
}

void Material::SetOverrideTag(const std::string& tag, const std::string& value)
{
    if (value.empty())
    {
        // Removing a tag nobody registered removes nothing.
        const int tagID = shadertag::FindShaderTagID(tag.c_str());
        if (tagID >= 0)
            SetOverrideTag(tagID, -1);
        return;
    }
    const int known = shadertag::FindShaderTagID(tag.c_str());
    // Checked before the ids are made below, because GetShaderTagID registers a name and a refused
    // tag should leave none behind. Replacing an override the material already has is allowed even
    // at the limit.
    if ((known < 0 || m_TagOverrides.count(known) == 0) && m_TagOverrides.size() >= kMaxOverrideTags)
    {
        RefuseOverrideTag(tag.c_str());
        return;
    }
    SetOverrideTag(shadertag::GetShaderTagID(tag.c_str()), shadertag::GetShaderTagID(value.c_str()));
}

// A negative value removes the override, which is how the string version passes on an empty value.
// As there, only a new tag counts against the limit.
void Material::SetOverrideTag(int tagID, int valueID)
{
    if (valueID < 0)
    {
        m_TagOverrides.erase(tagID);
        return;
    }
    if (m_TagOverrides.count(tagID) == 0 && m_TagOverrides.size() >= kMaxOverrideTags)
    {
        RefuseOverrideTag(shadertag::GetShaderTagName(tagID));
        return;
    }
    m_TagOverrides[tagID] = valueID;
}

void Material::RefuseOverrideTag(const char* tag) const
{
    ErrorStringObject(Format("Material '%s' already has %d override tags; tag '%s' is not set.", GetName(),
                             static_cast<int>(kMaxOverrideTags), tag)
                          .c_str(),
                      GetInstanceID());
}

int Material::GetPassCount() const
{
    const Prismel::IntShader* runtime = RuntimeShaderOf(GetShader());
    return runtime != nullptr ? runtime->GetPassCount() : 0;
}

// A material for which no shader can be found, not even the default one, counts as having errors.
bool Material::ShaderHasErrors() const
{
    const Shader* shader = GetShader();
    return shader == nullptr || !shader->IsSupported();
}

// ---- Shared data ----

SharedMaterialData& Material::GetSharedMaterialData()
{
    // Created on first use. The block may be held by others too, so what this returns is for
    // reading; changes go through GetWritableSharedMaterialData.
    if (m_SharedMaterialData == nullptr)
        m_SharedMaterialData = ORVANE_NEW(SharedMaterialData, kMemMaterial)();
    return *m_SharedMaterialData;
}

// Copy on write. Suppose a caller of AcquireSharedMaterialData still holds the block when SetFloat
// runs: this material moves to a copy and gives up its reference, and the caller goes on reading
// the old values.
void Material::UnshareMaterialData()
{
    if (m_SharedMaterialData == nullptr || m_SharedMaterialData->GetRefCount() == 1)
        return;
    SharedMaterialData* copy = ORVANE_NEW(SharedMaterialData, kMemMaterial)(*m_SharedMaterialData);
    m_SharedMaterialData->Release(kMemMaterial);
    m_SharedMaterialData = copy;
}

// May replace m_SharedMaterialData, so a reference taken before this call can point to the block
// left to the other holders. Use the one returned here.
SharedMaterialData& Material::GetWritableSharedMaterialData()
{
    GetSharedMaterialData();
    UnshareMaterialData();
    return *m_SharedMaterialData;
}

bool Material::ArePropertiesBuilt() const
{
    return m_SharedMaterialData != nullptr && (m_SharedMaterialData->flags & SharedMaterialData::kPropertiesBuilt) != 0;
}

void Material::EnsurePropertiesBuilt()
{
    if (!ArePropertiesBuilt())
        BuildProperties();
}

// Gives out the data ready to draw with and one reference to it, which the caller must release.
// While that reference is held, later changes to the material go to a copy.
SharedMaterialData* Material::AcquireSharedMaterialData()
{
    EnsurePropertiesBuilt();
    SharedMaterialData& data = GetSharedMaterialData();
    if ((data.flags & SharedMaterialData::kHashesStale) != 0)
        UpdateHashes();
    // Read through the member and not through data, because UpdateHashes may have moved the
    // material to another block.
    if ((m_SharedMaterialData->flags & SharedMaterialData::kCachedPassesStale) != 0)
        InvalidateDisplayLists();
    m_SharedMaterialData->AddRef();
    return m_SharedMaterialData;
}

void Material::BuildProperties()
{
    Shader* shader = GetShader();
    const Prismel::IntShader* runtime = RuntimeShaderOf(shader);
    // The built flag stays clear if it was, so the next EnsurePropertiesBuilt tries again once the
    // shader has a runtime form.
    if (runtime == nullptr)
        return;
    SharedMaterialData& data = GetWritableSharedMaterialData();
    const ShaderPropertySheet* defaults = runtime->GetDefaultProperties();
    if (defaults != nullptr)
    {
        // Three steps: the defaults fill the sheet, names the saved values lack are added to them,
        // and the saved values are laid on top. A shader default of 0.5 with a saved 0.8 for the
        // same property ends as 0.8.
        data.properties.CopyFrom(*defaults);
        m_SavedProperties.AddNewPrismelProps(*defaults);
    }
    else
        data.properties.Clear(false);
    m_SavedProperties.AssignDefinedPropertiesTo(data.properties);
    data.shader = shader;
    // Has to be set before UpdateHashes, which leaves both hashes at 0 for unbuilt properties.
    data.flags |= SharedMaterialData::kPropertiesBuilt;
    UpdateHashes();
}

// Leaves the saved values alone, so the next build restores them.
void Material::ClearProperties()
{
    SharedMaterialData& data = GetWritableSharedMaterialData();
    data.properties.Clear(false);
    data.flags &= ~SharedMaterialData::kPropertiesBuilt;
    data.flags |= SharedMaterialData::kCachedPassesStale;
}

void Material::UpdateHashes()
{
    SharedMaterialData& data = GetWritableSharedMaterialData();
    // The flag and both hashes are reset before the early return, so without a runtime shader or
    // built properties the hashes are 0 and not left over from an earlier shader.
    data.flags &= ~SharedMaterialData::kHashesStale;
    data.shadowCasterHash = 0;
    data.stateKey = 0;
    Shader* shader = GetShader();
    Prismel::IntShader* runtime = RuntimeShaderOf(shader);
    if (runtime == nullptr || (data.flags & SharedMaterialData::kPropertiesBuilt) == 0)
        return;
    const ShaderPropertySheet* global = &GetDefaultPassContext().properties;
    // The caster's hash covers keywords as well as values, which is why the keyword setters mark
    // the hashes stale too.
    if (Prismel::Pass* caster = shader->GetShadowCasterPass())
        data.shadowCasterHash = caster->ComputePassValuesHash(data.keywords, &data.properties, global, shader);
    data.stateKey =
        Prismel::ComputeStateBlockValuesHash(runtime->GetPropertiesAffectingState(), &data.properties, global);
    // The state blocks for the new key are made right here, since ApplyPass is later handed the
    // key to find them by.
    runtime->CreateStateBlocksForKey(data.stateKey, &data.properties, global);
}

// Hashing after each setter would be wasteful, so the hashes are marked stale only if the property
// can change them: it is used by the shadow caster pass or it affects render state. A colour that
// just tints the main pass leaves them valid.
void Material::UpdateHashesOnPropertyChange(Prismel::FastPropertyName name)
{
    Shader* shader = GetShader();
    const Prismel::IntShader* runtime = RuntimeShaderOf(shader);
    // Unbuilt properties need no mark, because BuildProperties computes the hashes itself.
    if (runtime == nullptr || !ArePropertiesBuilt())
        return;
    SharedMaterialData& data = GetWritableSharedMaterialData();
    data.shader = shader;
    const Prismel::Pass* caster = shader->GetShadowCasterPass();
    const std::vector<int>& stateNames = runtime->GetPropertiesAffectingState();
    if ((caster != nullptr && caster->GetPropertyNamesSet().Contains(name.index)) ||
        std::find(stateNames.begin(), stateNames.end(), name.index) != stateNames.end())
        data.flags |= SharedMaterialData::kHashesStale;
}

void Material::InvalidateHashes()
{
    // Without shared data there is nothing to mark; the writable call would create a block for no
    // use.
    if (m_SharedMaterialData != nullptr)
        GetWritableSharedMaterialData().flags |= SharedMaterialData::kHashesStale;
}

// Does nothing but take away the kCachedPassesStale mark. It writes to the block, so like any
// write it may move the material to a copy.
void Material::InvalidateDisplayLists()
{
    if (m_SharedMaterialData != nullptr)
        GetWritableSharedMaterialData().flags &= ~SharedMaterialData::kCachedPassesStale;
}

void Material::ResetAllMaterialsCachedPasses()
{
    if (s_CachedPassMaterials == nullptr)
        return;
    for (Material* material : *s_CachedPassMaterials)
    {
        // Dropping the mark does not touch the set, so the loop may call it. The list flag is
        // cleared along with the set; otherwise SetPassFast would take the material as still
        // listed and not add it again.
        material->InvalidateDisplayLists();
        material->m_InCachedPassList = false;
    }
    s_CachedPassMaterials->clear();
}

// ---- Passes ----

const ChannelAssigns* Material::SetPassFast(Prismel::Pass* pass, ShaderPassContext& context, Shader* shader,
                                            int passIndex, bool)
{
    if (pass == nullptr)
        return nullptr;
    // The material's keywords are added to the context for this one pass and taken out again at
    // the end. With context bits 01 and material bits 10 the pass sees 11, and the next material
    // starts from 01 again.
    const ShaderKeywordSet savedKeywords = context.keywords;
    // Comes before data is fetched, since building may replace the block.
    EnsurePropertiesBuilt();
    SharedMaterialData& data = GetSharedMaterialData();
    for (int w = 0; w < ShaderKeywordSet::kWordCount; ++w)
        context.keywords.m_Bits[w] |= data.keywords.m_Bits[w];
    if ((data.flags & SharedMaterialData::kHashesStale) != 0)
        UpdateHashes();
    // From here on the block is reached through the member: UpdateHashes, and this call as well,
    // may have replaced the one data refers to.
    if ((m_SharedMaterialData->flags & SharedMaterialData::kCachedPassesStale) != 0)
        InvalidateDisplayLists();
    // The flag saves a set lookup on each pass; the set is searched just once per material between
    // two resets.
    if (s_CachedPassMaterials != nullptr && !m_InCachedPassList)
    {
        s_CachedPassMaterials->insert(this);
        m_InCachedPassList = true;
    }
    GetGfxDevice().AddSetPassStat();
    const ChannelAssigns* channels =
        pass->ApplyPass(m_SharedMaterialData->stateKey, &m_SharedMaterialData->properties, context, shader, passIndex);
    context.keywords = savedKeywords;
    return channels;
}

// Finds the pass by index and hands it to SetPassFast. A negative subShaderIndex means the active
// sub-shader. Indices out of range give null and apply nothing.
const ChannelAssigns* Material::SetPassSlow(int passIndex, ShaderPassContext& context, int subShaderIndex, bool)
{
    Shader* shader = GetShader();
    Prismel::IntShader* runtime = RuntimeShaderOf(shader);
    if (runtime == nullptr || !runtime->HasActiveSubShader())
        return nullptr;
    const int sub = subShaderIndex < 0 ? runtime->GetActiveSubShaderIndex() : subShaderIndex;
    if (sub < 0 || sub >= runtime->GetSubShaderCount())
        return nullptr;
    Prismel::SubShader& subShader = runtime->GetSubShader(sub);
    if (passIndex < 0 || passIndex >= subShader.GetPassCount())
        return nullptr;
    return SetPassFast(subShader.GetPass(passIndex), context, shader, passIndex, false);
}

Material* Material::GetInstantiatedMaterial(Material* material, Object& renderer, bool allowInEditMode)
{
    if (material == nullptr)
        material = GetDefaultDiffuseMaterial();
    if (material == nullptr)
        return nullptr;
    // The renderer already owns this material, so asking again returns the same one and not a copy
    // of the copy.
    if (material->m_Owner == renderer.GetInstanceID())
        return material;
    // Logged only; the clone is made all the same.
    if (!allowInEditMode && !IsWorldPlaying())
        ErrorStringObject("Instantiating material due to calling renderer.material during edit mode. This will leak "
                          "materials into the scene. You most likely want to use renderer.sharedMaterial instead.",
                          renderer.GetInstanceID());
    material->EnsurePropertiesBuilt();
    Material* clone = CreateWithoutShader(0);
    if (clone == nullptr)
        return nullptr;
    // The suffix is added per clone: "Wood (Instance)", cloned for another renderer, becomes "Wood
    // (Instance) (Instance)".
    clone->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    clone->m_Shader = material->m_Shader;
    clone->m_Owner = renderer.GetInstanceID();
    // A copy of the whole block and not another reference to it, so the clone starts with the
    // sheet already built, including values that have no saved entry.
    SharedMaterialData* copy = material->m_SharedMaterialData != nullptr
                                   ? ORVANE_NEW(SharedMaterialData, kMemMaterial)(*material->m_SharedMaterialData)
                                   : nullptr;
    // The clone may already have a block of its own; it is released before the pointer is
    // overwritten, or that reference would be lost.
    if (clone->m_SharedMaterialData != nullptr)
        clone->m_SharedMaterialData->Release(kMemMaterial);
    clone->m_SharedMaterialData = copy;
    clone->CopySettingsFromOther(*material);
    if (clone != material)
        clone->m_SavedProperties = material->m_SavedProperties;
    return clone;
}

// ---- Properties ----

void Material::SetFloat(Prismel::FastPropertyName name, float value)
{
    // The pattern of the setters: a saved entry is updated if there is one, but not created, and
    // the sheet receives the value either way. The saved entry comes first, so a build started by
    // the next call already uses the new value.
    auto saved = m_SavedProperties.m_Floats.find(name);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    EnsurePropertiesBuilt();
    SharedMaterialData& data = GetWritableSharedMaterialData();
    data.flags |= SharedMaterialData::kCachedPassesStale;
    data.properties.SetFloat(name, value, false);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetColor(Prismel::FastPropertyName name, const ColorRGBAf& color)
{
    auto saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    EnsurePropertiesBuilt();
    SharedMaterialData& data = GetWritableSharedMaterialData();
    data.flags |= SharedMaterialData::kCachedPassesStale;
    data.properties.SetVector(name, Vector4f(color.r, color.g, color.b, color.a), false);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetColorIndexed(Prismel::FastPropertyName name, int component, float value)
{
    // Checked before anything is indexed; an unknown component leaves the material as it was.
    if (component < 0 || component > 3)
        return;
    auto saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second[component] = value;
    EnsurePropertiesBuilt();
    SharedMaterialData& data = GetWritableSharedMaterialData();
    data.flags |= SharedMaterialData::kCachedPassesStale;
    data.properties.SetVectorIndexed(name, component, value, Vector4f(0, 0, 0, 0), false);
    UpdateHashesOnPropertyChange(name);
}

// Goes to the sheet alone. Transfer writes m_SavedProperties, so a matrix set here is not
// serialised.
void Material::SetMatrix(Prismel::FastPropertyName name, const Matrix4x4f& value)
{
    EnsurePropertiesBuilt();
    SharedMaterialData& data = GetWritableSharedMaterialData();
    data.flags |= SharedMaterialData::kCachedPassesStale;
    data.properties.SetMatrix(name, value);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetTexture(Prismel::FastPropertyName name, Texture* texture)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    // No texture is saved as instance id 0.
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture.SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
    EnsurePropertiesBuilt();
    SharedMaterialData& data = GetWritableSharedMaterialData();
    data.flags |= SharedMaterialData::kCachedPassesStale;
    // Without a runtime shader just the saved entry changes; a later build brings it into the
    // sheet.
    if (RuntimeShaderOf(GetShader()) != nullptr)
        data.properties.SetTexture(name, texture);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetTextureScaleAndOffset(Prismel::FastPropertyName name, const Vector2f& scale, const Vector2f& offset)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        saved->second.m_Scale = scale;
        saved->second.m_Offset = offset;
    }
    EnsurePropertiesBuilt();
    SharedMaterialData& data = GetWritableSharedMaterialData();
    data.flags |= SharedMaterialData::kCachedPassesStale;
    data.properties.SetTextureScaleAndOffset(name, scale, offset);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetTextureScaleAndOffsetIndexed(Prismel::FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        // Components 0 and 1 are scale x and y, 2 and 3 offset x and y. Component 3 is not below
        // 2, so it picks the offset, and it is odd, so it picks y.
        Vector2f& target = component < 2 ? saved->second.m_Scale : saved->second.m_Offset;
        (component % 2 == 0 ? target.x : target.y) = value;
    }
    EnsurePropertiesBuilt();
    SharedMaterialData& data = GetWritableSharedMaterialData();
    data.flags |= SharedMaterialData::kCachedPassesStale;
    data.properties.SetTextureScaleAndOffsetIndexed(name, component, value);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetComputeBuffer(Prismel::FastPropertyName name, ComputeBufferID buffer)
{
    EnsurePropertiesBuilt();
    SharedMaterialData& data = GetWritableSharedMaterialData();
    data.flags |= SharedMaterialData::kCachedPassesStale;
    // Unlike the other setters this one does not check the hashes, and there is no saved entry to
    // update.
    data.properties.SetComputeBuffer(name, buffer);
}

// Not const, because the first read may have to build the sheet. A name the sheet does not hold as
// a float gives 0.
float Material::GetFloat(Prismel::FastPropertyName name)
{
    EnsurePropertiesBuilt();
    const ShaderPropertySheet& sheet = GetSharedMaterialData().properties;
    const int index = sheet.FindPropertyIndex(name, ShaderPropertySheet::kFloat);
    return index >= 0 ? sheet.GetFloatValueInsRGBSpace(index) : 0.0f;
}

ColorRGBAf Material::GetColor(Prismel::FastPropertyName name)
{
    EnsurePropertiesBuilt();
    const ShaderPropertySheet& sheet = GetSharedMaterialData().properties;
    const int index = sheet.FindPropertyIndex(name, ShaderPropertySheet::kVector);
    if (index < 0)
        return ColorRGBAf(0, 0, 0, 0);
    const Vector4f v = sheet.GetVectorValueInsRGBSpace(index);
    return ColorRGBAf(v.x, v.y, v.z, v.w);
}

Matrix4x4f Material::GetMatrix(Prismel::FastPropertyName name)
{
    EnsurePropertiesBuilt();
    const ShaderPropertySheet& sheet = GetSharedMaterialData().properties;
    const int32_t offset = sheet.FindPropertyOffset(name, ShaderPropertySheet::kMatrix);
    return offset >= 0 ? sheet.GetMatrixValue(offset) : Matrix4x4f();
}

// Answers from the saved entries and not from the sheet, so it builds nothing, and a texture
// without a saved entry gives null even if the sheet has it.
Texture* Material::GetTexture(Prismel::FastPropertyName name) const
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? static_cast<Texture*>(saved->second.m_Texture) : nullptr;
}

Vector4f Material::GetTextureScaleAndOffset(Prismel::FastPropertyName name)
{
    EnsurePropertiesBuilt();
    const ShaderPropertySheet& sheet = GetSharedMaterialData().properties;
    const int32_t offset = sheet.FindPropertyOffset(name, ShaderPropertySheet::kTexture);
    // The sheet comes first, then the saved entry, then scale 1 and offset 0, which leaves texture
    // coordinates unchanged. Scale is in x and y, offset in z and w.
    if (offset >= 0)
        return sheet.GetTextureScaleAndOffsetValue(sheet.GetTextureProperty(offset).scaleOffsetValue);
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        return Vector4f(saved->second.m_Scale.x, saved->second.m_Scale.y, saved->second.m_Offset.x,
                        saved->second.m_Offset.y);
    return Vector4f(1, 1, 0, 0);
}

bool Material::HasProperty(Prismel::FastPropertyName name)
{
    EnsurePropertiesBuilt();
    return GetSharedMaterialData().properties.HasProperty(name);
}

// t is held to 0..1, so 1.5 gives the values of to. Just the sheet changes; the saved values stay
// as they were, and a rebuild returns to them.
void Material::LerpProperties(Material& from, Material& to, float t)
{
    from.EnsurePropertiesBuilt();
    to.EnsurePropertiesBuilt();
    EnsurePropertiesBuilt();
    // Copies first: from or to may be this material, or share its data.
    const ShaderPropertySheet start(kMemMaterial, from.GetSharedMaterialData().properties);
    const ShaderPropertySheet end(kMemMaterial, to.GetSharedMaterialData().properties);
    SharedMaterialData& data = GetWritableSharedMaterialData();
    data.properties.LerpProperties(start, end, std::clamp(t, 0.0f, 1.0f));
    data.flags |= SharedMaterialData::kCachedPassesStale;
    // Many properties may have changed at once, so the hashes are marked stale without asking
    // which ones.
    InvalidateHashes();
}

// Takes over values, keywords, queue, tags and lightmap flags but not the shader.
void Material::CopyPropertiesFromMaterial(Material& other)
{
    if (&other != this)
        m_SavedProperties = other.m_SavedProperties;
    other.EnsurePropertiesBuilt();
    // A separate copy, because other may be this material or share its block, which the writable
    // call below may give up.
    const ShaderPropertySheet otherSheet(kMemMaterial, other.GetSharedMaterialData().properties);
    SharedMaterialData& data = GetWritableSharedMaterialData();
    data.properties.CopyFrom(otherSheet);
    // Marked as built, or the next EnsurePropertiesBuilt would replace the copied sheet with a
    // fresh one.
    data.flags |= SharedMaterialData::kCachedPassesStale | SharedMaterialData::kPropertiesBuilt;
    CopySettingsFromOther(other);
    // Comes after the settings are copied, since the new keywords also enter the shadow caster's
    // hash.
    InvalidateHashes();
}

void Material::CopySettingsFromOther(const Material& other)
{
    m_ShaderKeywords = other.m_ShaderKeywords;
    m_CustomRenderQueue = other.m_CustomRenderQueue;
    m_TagOverrides = other.m_TagOverrides;
    m_LightmapFlags = other.m_LightmapFlags;
    // Taken by value before the writable call, which may replace or release the block it is read
    // from. The keyword text and the set are copied together so that they keep saying the same.
    const ShaderKeywordSet keywords =
        other.m_SharedMaterialData != nullptr ? other.m_SharedMaterialData->keywords : ShaderKeywordSet();
    GetWritableSharedMaterialData().keywords = keywords;
}

// Covers the shader, the keywords and the saved values. Queue, tag overrides and values held in
// the sheet alone do not count, so materials that differ just in those get the same result. Shader
// and textures enter by instance id, not by content.
uint32_t Material::ComputeCRC() const
{
    uint32_t crc = CRCBegin();
    const int32_t shaderID = m_Shader.GetInstanceID();
    crc = CRCFeed(crc, &shaderID, 4);
    const ShaderKeywordSet keywords =
        m_SharedMaterialData != nullptr ? m_SharedMaterialData->keywords : ShaderKeywordSet();
    crc = CRCFeed(crc, keywords.m_Bits, sizeof(keywords.m_Bits));
    for (const auto& [name, texEnv] : m_SavedProperties.m_TexEnvs)
    {
        const int32_t texture = texEnv.m_Texture.GetInstanceID();
        crc = CRCFeed(crc, &name.index, 4);
        crc = CRCFeed(crc, &texEnv.m_Scale, 8);
        crc = CRCFeed(crc, &texEnv.m_Offset, 8);
        crc = CRCFeed(crc, &texture, 4);
    }
    for (const auto& [name, value] : m_SavedProperties.m_Floats)
    {
        crc = CRCFeed(crc, &name.index, 4);
        crc = CRCFeed(crc, &value, 4);
    }
    for (const auto& [name, color] : m_SavedProperties.m_Colors)
    {
        crc = CRCFeed(crc, &name.index, 4);
        crc = CRCFeed(crc, color.GetPtr(), 16);
    }
    return CRCDone(crc);
}

// ---- Keywords ----

void Material::ApplyKeywordText()
{
    // m_ShaderKeywords is the serialised form and the set in the shared data is what drawing uses;
    // this makes the set follow the text. The keyword setters go the other way and rewrite the
    // text from the set.
    ShaderKeywordSet keywords;
    keywords::StringToKeywordSet(m_ShaderKeywords, keywords);
    GetWritableSharedMaterialData().keywords = keywords;
}

const ShaderKeywordSet& Material::GetShaderKeywordSet()
{
    return GetSharedMaterialData().keywords;
}

void Material::SetShaderKeywords(const ShaderKeywordSet& keywords)
{
    // Setting what is already set must not copy a shared block or mark the hashes stale.
    if (GetSharedMaterialData().keywords == keywords)
        return;
    SharedMaterialData& data = GetWritableSharedMaterialData();
    data.keywords = keywords;
    keywords::KeywordSetToString(keywords, m_ShaderKeywords);
    data.flags |= SharedMaterialData::kHashesStale;
}

void Material::EnableKeyword(const std::string& keyword)
{
    const int index = keywords::Create(keyword.c_str());
    if (GetSharedMaterialData().keywords.IsEnabled(index))
        return;
    SharedMaterialData& data = GetWritableSharedMaterialData();
    data.keywords.Enable(index);
    keywords::KeywordSetToString(data.keywords, m_ShaderKeywords);
    // The shadow caster's hash depends on the keywords; the next SetPassFast or
    // AcquireSharedMaterialData recomputes it.
    data.flags |= SharedMaterialData::kHashesStale;
}

void Material::DisableKeyword(const std::string& keyword)
{
    const int index = keywords::Create(keyword.c_str());
    if (!GetSharedMaterialData().keywords.IsEnabled(index))
        return;
    SharedMaterialData& data = GetWritableSharedMaterialData();
    data.keywords.Disable(index);
    keywords::KeywordSetToString(data.keywords, m_ShaderKeywords);
    data.flags |= SharedMaterialData::kHashesStale;
}

bool Material::IsKeywordEnabled(const char* keyword)
{
    return GetSharedMaterialData().keywords.IsEnabled(keywords::Create(keyword));
}

void Material::GetShaderKeywordNames(std::vector<std::string>& names) const
{
    names.clear();
    // Read from the text and not from the shared set, so it works in a const method and for a
    // material that has no shared data yet.
    ShaderKeywordSet keywords;
    keywords::StringToKeywordSet(m_ShaderKeywords, keywords);
    keywords::KeywordSetToKeywordNames(keywords, names);
}

void Material::SetShaderKeywordNames(const std::vector<std::string>& names)
{
    std::string text;
    // The names go through the text form, so they are parsed by the same code as loaded keywords,
    // and SetShaderKeywords then does the comparing and marking.
    keywords::KeywordNamesToString(names, text);
    ShaderKeywordSet keywords;
    keywords::StringToKeywordSet(text, keywords);
    SetShaderKeywords(keywords);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Material)
} // namespace Orvane

void RegisterClass_Material()
{
    RegisterInitializeClassCallback(Orvane::Material::kClassID, &Orvane::Material::RegisterClass,
                                    &Orvane::Material::InitializeClass, nullptr, &Orvane::Material::CleanupClass);
}
