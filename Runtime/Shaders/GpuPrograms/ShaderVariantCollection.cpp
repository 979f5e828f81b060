/*
 * Keeps, for each shader, an ordered set of pass type and keyword combinations, and makes the
 * graphics device build their programs before they are needed. WarmupShaders walks one collection
 * and remembers in m_WarmedUp that it ran, until the contents change; WarmupAllShaders walks the
 * shader objects it finds and keeps no such mark. Both open a WarmupFrame, take one dummy vertex
 * chunk and hand passes to ShaderWarmupFuncImpl. That function overwrites the keywords of the
 * shared default pass context, so both callers save and restore them.
 */
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/SubProgram.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderRuntime.h"
#include "Runtime/Utilities/LogAssert.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <set>

// ---- Variants ----

bool ShaderVariantCollection::VariantInfo::operator<(const VariantInfo& other) const
{
    // The order std::set relies on: two variants are duplicates when neither sorts before the
    // other, so each field that tells variants apart has to take part here.
    if (passType != other.passType)
        return passType < other.passType;
    // Compares from the highest word down, like one long number: with word 0 first, {5,0,0,0}
    // sorts before {1,1,0,0}, because word 1 decides before word 0 is reached.
    for (int word = 3; word >= 0; --word)
        if (keywords.m_Bits[word] != other.keywords.m_Bits[word])
            return keywords.m_Bits[word] < other.keywords.m_Bits[word];
    return false;
}

ShaderVariantCollection::ShaderVariantCollection(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

bool ShaderVariantCollection::AddVariant(Shader* shader, int passType, const ShaderKeywordSet& keywords)
{
    if (shader == nullptr || passType < 0 || passType > kMaxPassType)
        return false;
    // Indexing creates the shader's entry when it is new. The set refuses a duplicate, which then
    // returns false and leaves a finished warm-up valid.
    const bool added = m_Shaders[PPtr<Shader>(shader)].variants.insert(VariantInfo{keywords, passType}).second;
    if (added)
        m_WarmedUp = false;
    return added;
}

bool ShaderVariantCollection::RemoveVariant(Shader* shader, int passType, const ShaderKeywordSet& keywords)
{
    if (shader == nullptr || passType < 0 || passType > kMaxPassType)
        return false;
    auto entry = m_Shaders.find(PPtr<Shader>(shader));
    // An emptied entry stays: only variants come and go.
    if (entry == m_Shaders.end() || entry->second.variants.erase(VariantInfo{keywords, passType}) == 0)
        return false;
    // Reached only after a real removal; a variant that was not there leaves the flag as it was.
    m_WarmedUp = false;
    return true;
}

bool ShaderVariantCollection::ContainsVariant(Shader* shader, int passType, const ShaderKeywordSet& keywords) const
{
    if (shader == nullptr)
        return false;
    // Uses find, since indexing would add an empty entry and cannot be done on a const map.
    auto entry = m_Shaders.find(PPtr<Shader>(shader));
    return entry != m_Shaders.end() && entry->second.variants.count(VariantInfo{keywords, passType}) != 0;
}

void ShaderVariantCollection::ClearVariants()
{
    m_Shaders.clear();
    m_WarmedUp = false;
}

int ShaderVariantCollection::GetVariantCount() const
{
    size_t count = 0;
    // Entries emptied by RemoveVariant add 0.
    for (const auto& entry : m_Shaders)
        count += entry.second.variants.size();
    return static_cast<int>(count);
}

ShaderKeywordSet ScriptingKeywordNamesToMask(const std::vector<std::string>& names)
{
    ShaderKeywordSet set;
    for (const std::string& name : names)
    {
        // Trims spaces and tabs at both ends and skips blank names: " FOO\t" has first 1 and last
        // 3, so substr(1, 3) gives "FOO".
        const size_t first = name.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        const size_t last = name.find_last_not_of(" \t");
        const int keyword = keywords::Create(name.substr(first, last - first + 1).c_str());
        // An index outside the set's range is dropped silently, so the mask can hold fewer
        // keywords than there were names.
        if (keyword >= 0 && keyword < ShaderKeywordSet::kMaxShaderKeywords)
            set.Enable(keyword);
    }
    return set;
}

// ---- Warm-up ----

namespace
{
// The shader's default property values, for the length of one warm-up.
struct DefaultProperties
{
    // The sheet is owned here and freed with the same memory label it was created with. Copying is
    // deleted because two owners would free it twice.
    explicit DefaultProperties(const Shader& shader) : sheet(shader.CreatePropertySheet(kMemShader)) {}
    ~DefaultProperties() { ORVANE_DELETE(sheet, kMemShader); }
    DefaultProperties(const DefaultProperties&) = delete;
    DefaultProperties& operator=(const DefaultProperties&) = delete;
    ShaderPropertySheet* sheet;
};

// Begins a frame when none is open and saves the matrices; false (and nothing kept open)
// when the device cannot draw now.
class WarmupFrame
{
public:
    explicit WarmupFrame(GfxDevice& device) : m_Device(device)
    {
        if (!device.IsInsideFrame())
        {
            device.BeginFrame();
            m_Began = true;
        }
        // Tested after BeginFrame, so a frame opened just above must be closed again on failure.
        // No matrix has been saved by then, and m_Valid = false keeps the destructor from
        // restoring any.
        if (!device.IsValidState())
        {
            if (m_Began)
                device.EndFrame();
            m_Began = false;
            m_Valid = false;
            return;
        }
        // All three matrices are saved before the first one is replaced.
        m_World = device.GetWorldMatrix();
        m_View = device.GetViewMatrix();
        m_Projection = device.GetProjectionMatrix();
        Matrix4x4f ortho;
        ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetProjectionMatrix(ortho);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(Matrix4x4f::identity);
    }
    ~WarmupFrame()
    {
        if (!m_Valid)
            return;
        // Restores the matrices while the frame is still open. Only a frame begun by the
        // constructor is ended; one the caller had open stays open.
        m_Device.SetWorldMatrix(m_World);
        m_Device.SetViewMatrix(m_View);
        m_Device.SetProjectionMatrix(m_Projection);
        if (m_Began)
            m_Device.EndFrame();
    }
    bool IsValid() const { return m_Valid; }

private:
    GfxDevice& m_Device;
    bool m_Began = false;
    bool m_Valid = true;
    Matrix4x4f m_World, m_View, m_Projection;
};

// The channels of the warm-up's vertex format.
constexpr uint32_t kWarmupChannelMask = 0x9F;

// Three zeroed vertices in one chunk of the device's dynamic buffer, drawn after each pass: a
// program some drivers only finish building at its first draw. The null device draws nothing.
DynamicVBO* GetDummyVBOChunk(DynamicVBOChunkHandle& handle)
{
    // A null result means no draw: ShaderWarmupFuncImpl then still applies the pass but stops
    // before drawing.
    GfxDevice& device = GetGfxDevice();
    if (device.GetRenderer() == kGfxRendererNull)
        return nullptr;
    DynamicVBO& vbo = device.GetDynamicVBO();
    handle = DynamicVBOChunkHandle();
    if (!vbo.GetChunk(60, 3, 0, kPrimitiveTriangleStrip, handle))
        return nullptr;
    // 180 is 3 vertices of 60 bytes, the figures given to GetChunk; change them together. The
    // memory is written before ReleaseChunk, and the handle is used for the draws afterwards.
    std::memset(handle.vbPtr, 0, 180);
    vbo.ReleaseChunk(handle, 3, 0);
    return &vbo;
}

// Applying the pass makes the device create the variant's programs; the dummy chunk draws
// with them.
void ShaderWarmupFuncImpl(Shader& shader, Prismel::Pass& pass, const ShaderKeywordSet& keywords,
                          const ShaderPropertySheet& properties, DynamicVBO* vbo, const DynamicVBOChunkHandle& chunk)
{
    ShaderPassContext& context = GetDefaultPassContext();
    // Must be set before ApplyPass, which receives the variant's keywords through this context.
    context.keywords = keywords;
    const ChannelAssigns* channels = pass.ApplyPass(0, &properties, context, &shader, 0);
    if (vbo == nullptr || channels == nullptr)
        return;
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetDefault(kWarmupChannelMask);
    // The declaration depends on the channels the applied pass reads, so it is looked up per call.
    // Without one the draw is skipped, though the pass has been applied.
    VertexDeclaration* declaration = format != nullptr ? format->GetVertexDeclaration(channels->sourceMask) : nullptr;
    if (declaration != nullptr)
        vbo->DrawChunk(chunk, *channels, kWarmupChannelMask, declaration, nullptr, 0);
}

// Once per start of the shaders: cleared by their clean-up, so that graphics started again in
// the same process say it again.
bool s_InvalidDeviceLogged = false;

void LogInvalidDeviceOnce()
{
    // Both warm-up functions share this flag, so a warning from one silences the other until
    // CleanupShaderWarmup runs.
    if (s_InvalidDeviceLogged)
        return;
    s_InvalidDeviceLogged = true;
    WarningString("Shader warm-up stopped: the graphics device cannot draw now");
}
} // namespace

void CleanupShaderWarmup()
{
    s_InvalidDeviceLogged = false;
}

void ShaderVariantCollection::WarmupShaders()
{
    // Adding, removing, clearing or loading variants resets the flag, and the next call then goes
    // through the whole collection again.
    if (m_WarmedUp)
        return;
    // Counted as warmed up whatever follows, so a failed warm-up is not retried every frame.
    m_WarmedUp = true;
    if (m_Shaders.empty() || !IsGfxDevice())
        return;
    WarmupFrame frame(GetGfxDevice());
    if (!frame.IsValid())
    {
        LogInvalidDeviceOnce();
        return;
    }
    DynamicVBOChunkHandle chunk;
    // One chunk serves every draw of this warm-up.
    DynamicVBO* vbo = GetDummyVBOChunk(chunk);
    ShaderPassContext& context = GetDefaultPassContext();
    const ShaderKeywordSet savedKeywords = context.keywords;
    const int maximumLOD = Shader::GetGlobalMaximumShaderLOD();
    for (const auto& entry : m_Shaders)
    {
        Shader* shader = entry.first;
        // A reference that yields no shader, or a shader without a runtime form, is skipped and
        // the others still get warmed.
        Prismel::IntShader* runtime = shader != nullptr ? shader->GetPrismelShader() : nullptr;
        if (runtime == nullptr)
            continue;
        const DefaultProperties properties(*shader);
        for (const VariantInfo& variant : entry.second.variants)
        {
            // AddVariant refuses such pass types, but Transfer fills the set without that check.
            if (variant.passType < 0 || variant.passType > kMaxPassType)
                continue;
            for (int s = 0; s < runtime->GetSubShaderCount(); ++s)
            {
                // The first sub-shader within the LOD limit that has a pass of the wanted type
                // settles the variant. With LODs 600, 300 and 150 and a limit of 400, the first is
                // skipped, and 150 is looked at only when 300 has no matching pass.
                Prismel::SubShader& subShader = runtime->GetSubShader(s);
                if (subShader.GetLOD() > maximumLOD || subShader.GetValidPassCount() == 0)
                    continue;
                Prismel::Pass* match = nullptr;
                for (int p = 0; p < subShader.GetValidPassCount() && match == nullptr; ++p)
                    if (subShader.GetPass(p)->GetLightMode() == variant.passType)
                        match = subShader.GetPass(p);
                if (match == nullptr)
                    continue;
                // A match of another kind is not warmed, yet it still ends the search.
                if (match->GetPassType() == Prismel::Pass::kPassNormal)
                    ShaderWarmupFuncImpl(*shader, *match, variant.keywords, *properties.sheet, vbo, chunk);
                break; // later sub-shaders are not visited
            }
        }
    }
    context.keywords = savedKeywords;
}

void WarmupAllShaders()
{
    if (!IsGfxDevice())
        return;
    // Started before the frame is opened, so the logged time includes that set-up.
    const auto start = std::chrono::steady_clock::now();
    WarmupFrame frame(GetGfxDevice());
    if (!frame.IsValid())
    {
        LogInvalidDeviceOnce();
        return;
    }
    DynamicVBOChunkHandle chunk;
    DynamicVBO* vbo = GetDummyVBOChunk(chunk);
    dynamic_array<Object*> shaders(kMemTempAlloc);
    // The cast in the loop below is unchecked and relies on this call returning nothing but Shader
    // objects.
    Object::FindObjectsOfType(Shader::kClassID, shaders, false);
    ShaderPassContext& context = GetDefaultPassContext();
    // Both sets outlive the shader loop, so a pass or program shared between shaders is handled
    // once.
    std::set<const Prismel::Pass*> seenPasses;
    std::set<const Prismel::Program*> seenPrograms;
    int shaderCount = 0, combinations = 0;
    for (Object* object : shaders)
    {
        auto* shader = static_cast<Shader*>(object);
        Prismel::IntShader* runtime = shader->GetPrismelShader();
        if (runtime == nullptr)
            continue;
        ++shaderCount;
        const ShaderKeywordSet savedKeywords = context.keywords;
        const DefaultProperties properties(*shader);
        for (int s = 0; s < runtime->GetSubShaderCount(); ++s)
        {
            Prismel::SubShader& subShader = runtime->GetSubShader(s);
            for (int p = 0; p < subShader.GetValidPassCount(); ++p)
            {
                Prismel::Pass* pass = subShader.GetPass(p);
                if (pass->GetPassType() != Prismel::Pass::kPassNormal || !seenPasses.insert(pass).second)
                    continue;
                Prismel::Program* vertex = pass->GetState().m_Programs[kShaderVertex];
                Prismel::Program* fragment = pass->GetState().m_Programs[kShaderFragment];
                Prismel::Program* program = nullptr;
                // The program with more sub-programs supplies the keyword sets for the pass; a tie
                // goes to the fragment program. With 4 vertex and 6 fragment sub-programs, the
                // pass is applied 6 times.
                if (vertex != nullptr && fragment != nullptr)
                    program = vertex->GetSubProgramCount() > fragment->GetSubProgramCount() ? vertex : fragment;
                else
                    program = vertex != nullptr ? vertex : fragment;
                if (program == nullptr)
                {
                    ++combinations;
                    continue;
                }
                // A program already met through an earlier pass leaves this pass unapplied.
                if (!seenPrograms.insert(program).second)
                    continue;
                for (size_t i = 0; i < program->GetSubProgramCount(); ++i)
                {
                    // Takes the keywords from the sub-program itself, so the request names a
                    // combination the program really has.
                    ShaderWarmupFuncImpl(*shader, *pass, program->GetSubProgram(i)->GetKeywords(), *properties.sheet,
                                         vbo, chunk);
                    ++combinations;
                }
            }
        }
        // Restored after each shader; the skip for a missing runtime form comes before the save,
        // so the two stay paired.
        context.keywords = savedKeywords;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf_console("Shader warmup: %i shaders %i combinations %.3fs\n", shaderCount, combinations, seconds);
}

ORVANE_IMPLEMENT_OBJECT(ShaderVariantCollection, false)

void RegisterClass_ShaderVariantCollection()
{
    RegisterInitializeClassCallback(ShaderVariantCollection::kClassID, &ShaderVariantCollection::RegisterClass, nullptr,
                                    nullptr, nullptr);
}

// ---- Serialisation ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void ShaderVariantCollection::VariantInfo::Transfer(TransferFunction& transfer)
{
    // Keywords are stored as names, because the bits are indices that keywords::Create hands out
    // at run time.
    std::string names;
    if constexpr (!TransferFunction::IsReading())
        keywords::KeywordSetToString(keywords, names);
    transfer.Transfer(names, "keywords");
    // The text varies in length, so the stream is aligned again before passType; reading and
    // writing must both do it.
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        // Emptied first, so keywords held before the read do not mix with the loaded ones.
        keywords.Reset();
        keywords::StringToKeywordSet(names, keywords);
    }
    transfer.Transfer(passType, "passType");
}

template<class TransferFunction>
void ShaderVariantCollection::ShaderInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(variants, "variants");
}

template<class TransferFunction>
void ShaderVariantCollection::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Cleared first, so that no shader from before the load stays in the collection.
    if constexpr (TransferFunction::IsReading())
        m_Shaders.clear();
    transfer.Transfer(m_Shaders, "m_Shaders");
    // Loaded variants have not been warmed yet, even if the earlier contents were.
    if constexpr (TransferFunction::IsReading())
        m_WarmedUp = false;
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(ShaderVariantCollection)
