/*
 * Turns shader text and stored compiled programs into a runtime shader, and falls back to a shared
 * error shader where that fails. Loading unpacks the program blob; parsing then takes the text,
 * resolves dependencies and uses up the blob, and PostLoad finds the shadow caster pass. Device
 * problems are queued by instance ID, and HandleShadersWithErrors later trims or replaces the
 * runtime shaders concerned from the player loop. m_Shader may point to the shared error shader,
 * so code that frees it must compare it with gDefaultPrismelShader first.
 */
#include "Runtime/Shaders/Shader.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderImpl/ShaderHooks.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderParserContext.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>

ORVANE_IMPLEMENT_OBJECT(Shader, false)

namespace
{
Shader* gDefaultShader = nullptr;
// Borrowed through m_Shader by shaders that have no usable runtime shader of their own.
// DeleteDefaultPrismelShader frees it, not the borrowers.
Prismel::IntShader* gDefaultPrismelShader = nullptr;
Shader* s_ClearShader = nullptr;
// Holds instance IDs rather than pointers, so a shader destroyed before the queue is handled
// resolves to null instead of dangling.
std::vector<int> s_ShadersWithErrors;
std::vector<int> s_ShadersWithUnsupportedStates;
const Shader* s_ScriptingCurrentShader = nullptr;
void (*s_ResetMaterialsCachedPasses)() = nullptr;

// A fallback, use-pass or dependency is parsed from inside the parse of the shader that names
// it, and that one's own from inside its parse: a chain as long as a bundle's shader list would
// run the stack out. Real chains are a few shaders deep.
constexpr int kMaxNestedShaderParses = 64;
// Counts the parses active through ParseShaderIfNeeded; one started by loading or by SetScript is
// not counted.
int s_NestedShaderParses = 0;

void ResetAllMaterialsCachedPasses()
{
    if (s_ResetMaterialsCachedPasses)
        s_ResetMaterialsCachedPasses();
}

uint32_t ReadUInt32LE(const uint8_t* p)
{
    // Assembling single bytes works at any alignment and host byte order: the bytes 10 01 00 00 in
    // hexadecimal give 0x110, or 272.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

int CurrentRenderer()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    return device ? device->GetRenderer() : kGfxRendererNull;
}

Shader* ShaderFromInstanceID(int instanceID)
{
    // ID 0 is what the Mark methods queue for a null shader.
    return instanceID == 0 ? nullptr : dynamic_object_cast<Shader>(InstanceIDToObject(instanceID));
}

// ---- What the runtime shader asks of the asset ----

bool HookBlobData(const Shader* shader, int index, std::vector<uint8_t>& out)
{
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!shader || !shader->GetBlobData(index, data, size))
        return false;
    // Copies the bytes, so the result stays valid after Parse clears the blob.
    out.assign(data, data + size);
    return true;
}

std::string HookName(const Shader* shader)
{
    // The qualified call is needed because Shader::GetName returns the parsed name instead of the
    // object's own.
    const char* objectName = shader->NamedObject::GetName();
    return objectName[0] != '\0' ? std::string(objectName) : shader->GetScriptClassName();
}

int HookInstanceID(const Shader* shader)
{
    return shader->GetInstanceID();
}

Prismel::ShaderState* HookErrorShaderState()
{
    if (!gDefaultPrismelShader)
        return nullptr;
    Prismel::Pass* pass = gDefaultPrismelShader->GetPass(0);
    return pass ? &pass->GetState() : nullptr;
}

void HookQueue(const Shader* shader, bool unsupported)
{
    // Queues the ID without touching the shader, so the runtime shader is not destroyed underneath
    // the call that reports the problem.
    if (unsupported)
        Shader::MarkShaderStateNotSupported(shader);
    else
        Shader::MarkShaderHasErrors(shader);
}

void InstallShaderHooks()
{
    // Runs for each constructed shader; repeating it stores the same pointers.
    Prismel::ShaderHooks& hooks = Prismel::GetShaderHooks();
    hooks.getBlobData = &HookBlobData;
    hooks.getName = &HookName;
    hooks.getInstanceID = &HookInstanceID;
    hooks.getErrorShaderState = &HookErrorShaderState;
    hooks.queueForHandling = &HookQueue;
}
} // namespace

void Shader::InitializeClass()
{
    gPlayerLoopCoreSteps.handleShadersWithErrors = &Shader::HandleShadersWithErrors;
}

void Shader::CleanupClass()
{
    gPlayerLoopCoreSteps.handleShadersWithErrors = nullptr;
    s_ShadersWithErrors.clear();
    s_ShadersWithUnsupportedStates.clear();
}

void RegisterClass_Shader()
{
    RegisterInitializeClassCallback(Shader::kClassID, &Shader::RegisterClass, &Shader::InitializeClass,
                                    &Shader::CleanupClass, nullptr);
}

Shader::Shader(MemLabelIdentifier label, ObjectCreationMode mode) : TextAsset(label, mode)
{
    Prismel::InitPrismel();
    InstallShaderHooks();
    // A new shader borrows the error shader until it is parsed; the pointer is null if no default
    // has been loaded yet.
    m_Shader = gDefaultPrismelShader;
    // Objects created off the main thread skip this step and get it through ParseAndPostLoad after
    // their parse.
    if (mode != kCreateObjectFromNonMainThread)
        PostLoad();
}

Shader::~Shader()
{
    // Clears the process-wide pointers to this object. The runtime shader is not freed here;
    // MainThreadCleanup does that.
    if (gDefaultShader == this)
        gDefaultShader = nullptr;
    if (s_ClearShader == this)
        s_ClearShader = nullptr;
    if (s_ScriptingCurrentShader == this)
        s_ScriptingCurrentShader = nullptr;
}

bool Shader::IsSupported() const
{
    // The error shader asset itself answers false too, since its runtime shader is the shared one.
    return m_Shader != nullptr && m_Shader != gDefaultPrismelShader;
}

const char* Shader::GetName() const
{
    return m_ParsedName.c_str();
}

void Shader::DestroyRuntimeShader()
{
    if (s_ScriptingCurrentShader == this)
        s_ScriptingCurrentShader = nullptr;
    // Frees the runtime shader when this asset owns it; a borrowed error shader is merely let go.
    if (m_Shader && m_Shader != gDefaultPrismelShader)
        ORVANE_DELETE(m_Shader, kMemShader);
    m_Shader = nullptr;
}

void Shader::MainThreadCleanup()
{
    if (s_ScriptingCurrentShader == this)
        s_ScriptingCurrentShader = nullptr;
    if (m_Shader != gDefaultPrismelShader)
        DestroyRuntimeShader();
}

void Shader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    TextAsset::AwakeFromLoad(mode);
    ParseAndPostLoad();
}

void Shader::AwakeFromLoadThreaded()
{
    // Goes on when the shader still borrows the error shader, or when both pointers are null. The
    // pointer can then be dropped without a delete because it is not owned, and the raised flag
    // makes AwakeFromLoad parse later.
    if (m_Shader != gDefaultPrismelShader)
        return;
    m_Shader = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    m_NeedsParsing = true;
}

// ---- Parsing ----

void Shader::Parse()
{
    // Cleared before parsing, so a dependency cycle that leads back to this shader stops in
    // ParseShaderIfNeeded instead of recursing.
    m_NeedsParsing = false;
    if (m_Shader != gDefaultPrismelShader)
        DestroyRuntimeShader();
    if (m_ProgramsRefused)
    {
        // The stored programs were refused when read (logged then): the shader has none, so it
        // draws with the error shader without a message for every program it lacks.
        m_ProgramsRefused = false;
        // The name is still needed, for the message below and for GetName, although no runtime
        // shader is built.
        ParseNameOnly();
        m_SubProgramBlob.clear();
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - Setting to default shader.\n", m_ParsedName.c_str());
        m_Shader = gDefaultPrismelShader;
        return;
    }
    ShaderErrors errors;
    Prismel::ParserShader* parsed = nullptr;
    const std::string& text = GetScript();
    Prismel::IntShader* result = Prismel::ParseShader(text.data(), text.size(), m_Dependencies, m_ShaderIsBaked,
                                                      &parsed, errors, CurrentRenderer(), this);
    delete parsed;
    // The compiled programs were taken by the build; a later parse finds none.
    m_SubProgramBlob.clear();
    // clear() keeps the capacity; this asks for the memory to be given back.
    m_SubProgramBlob.shrink_to_fit();
    // The old pass belonged to the previous runtime shader; PostLoad searches again.
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    // Taken at once, because the next parse overwrites the global.
    m_ParsedName = Prismel::g_LastParsedShaderName;
    if (result && result->GetSubShaderCount() > 0)
    {
        m_Shader = result;
        return;
    }
    if (result)
    {
        printf_console("ERROR: Shader ");
        printf_console("%s - Has No SubShaders - Setting to default shader.\n", m_ParsedName.c_str());
        const std::string name = m_ParsedName.substr(0, 255);
        DebugStringToFile(Format("No valid subshaders in '%s'.shader", name.c_str()).c_str(), 0, "", __LINE__,
                          kLogModeError, GetInstanceID());
        // A runtime shader without subshaders is still owned here and would leak if m_Shader were
        // simply set to the default below.
        ORVANE_DELETE(result, kMemShader);
    }
    else
    {
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - Setting to default shader.\n", m_ParsedName.c_str());
    }
    m_Shader = gDefaultPrismelShader;
}

void Shader::ParseNameOnly()
{
    ShaderErrors errors;
    const std::string& text = GetScript();
    // The returned object is deleted at once; what counts is the name that the pre-parse leaves in
    // the global.
    delete Prismel::PreParseShader(text.data(), text.size(), CurrentRenderer(), errors);
    m_ParsedName = Prismel::g_LastParsedShaderName;
}

void Shader::ParseAndPostLoad()
{
    // Both conditions matter: a shader whose runtime pointer was nulled, as
    // DeleteDefaultPrismelShader does, is parsed again even though its flag is clear.
    if (!m_NeedsParsing && m_Shader)
        return;
    Parse();
    PostLoad();
}

void Shader::FindShadowCasterPass()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (!m_Shader)
        return;
    for (int s = 0; s < m_Shader->GetSubShaderCount(); ++s)
    {
        const Prismel::SubShader& subShader = m_Shader->GetSubShader(s);
        for (int p = 0; p < subShader.GetPassCount(); ++p)
        {
            // A value of -1 means the pass lacks the tag, so there is no name to look up. The
            // first match wins, and p counts within its own subshader, whose number is not
            // recorded.
            const int value = subShader.GetPass(p)->GetTag(shadertag::kLightMode);
            if (value != -1 && StrICmp(shadertag::GetShaderTagName(value), "SHADOWCASTER") == 0)
            {
                m_ShadowCasterPass = subShader.GetPass(p);
                m_ShadowCasterPassIndex = p;
                return;
            }
        }
    }
}

void Shader::PostLoad()
{
    if (!m_Shader)
    {
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        return;
    }
    // This may be the shared error shader, whose PostLoad then runs again for a further borrower.
    m_Shader->PostLoad();
    FindShadowCasterPass();
}

bool Shader::SetScript(const std::string& text)
{
    // Done before the parse destroys the old runtime shader, so that materials do not keep passes
    // of a freed one.
    ResetAllMaterialsCachedPasses();
    SetScriptDontDirty(text);
    m_NeedsParsing = true;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    ParseAndPostLoad();
    return IsSupported();
}

void Shader::ParseShaderIfNeeded()
{
    if (!m_NeedsParsing)
        return;
    // With 64 parses active the next one is refused. The flag stays set, so a later call from a
    // shallower depth can still parse the shader.
    if (s_NestedShaderParses >= kMaxNestedShaderParses)
    {
        // Left unparsed: it is parsed when it is used itself.
        ErrorStringObject(Format("Shader not parsed as a fallback, use-pass or dependency: fallbacks or passes "
                                 "nested more than %d shaders deep",
                                 kMaxNestedShaderParses)
                              .c_str(),
                          GetInstanceID());
        return;
    }
    // An enclosing parse reads this global once it finishes, so a nested parse must leave it as it
    // was.
    const std::string saved = Prismel::g_LastParsedShaderName;
    ++s_NestedShaderParses;
    ParseAndPostLoad();
    --s_NestedShaderParses;
    Prismel::g_LastParsedShaderName = saved;
}

// ---- The compiled-program blob ----

void Shader::SetSubProgramBlob(const uint8_t* data, size_t size)
{
    m_SubProgramBlob.assign(data, data + size);
}

bool Shader::GetBlobData(int index, const uint8_t*& data, uint32_t& size) const
{
    // The blob holds a 32-bit count, then one pair of 32-bit values per program: the offset from
    // the blob's start, and the length. With 120 bytes and a count of 2, the table takes 16 of the
    // 116 bytes after the count; index 1 has its pair at byte 12, and offset 20 with length 100
    // just fits. Sizes under 4 are turned away first, so total - 4 cannot wrap.
    const size_t total = m_SubProgramBlob.size();
    if (index < 0 || total < 4)
        return false;
    const uint8_t* blob = m_SubProgramBlob.data();
    const uint32_t count = ReadUInt32LE(blob);
    // The table itself must lie inside the blob.
    if (static_cast<uint64_t>(count) * 8u > total - 4u || static_cast<uint32_t>(index) >= count)
        return false;
    const uint8_t* entry = blob + 4 + static_cast<size_t>(index) * 8u;
    const uint32_t offset = ReadUInt32LE(entry);
    const uint32_t length = ReadUInt32LE(entry + 4);
    // Comparing the length with total - offset avoids a sum that could overflow; the offset test
    // before it keeps the subtraction from wrapping.
    if (offset > total || length > total - offset)
        return false;
    // Points into m_SubProgramBlob, so it holds until the blob next changes. On failure neither
    // output is written.
    data = blob + offset;
    size = length;
    return true;
}

// ---- Queries ----

Shader* Shader::GetDependency(const std::string& name)
{
    if (!m_Shader)
        return nullptr;
    const std::string* shaderName = m_Shader->GetDependency(name);
    if (!shaderName || shaderName->empty())
        return nullptr;
    // May append to m_Dependencies when the shader is not baked, so this method cannot be const.
    return FindPrismelShader(*shaderName, m_Dependencies, m_ShaderIsBaked);
}

Prismel::Pass* Shader::GetShadowCasterPassToUse(int subShaderIndex, int& passIndex) const
{
    passIndex = 0;
    if (!m_Shader || subShaderIndex < 0 || subShaderIndex >= m_Shader->GetSubShaderCount())
        return nullptr;
    const Prismel::SubShader& subShader = m_Shader->GetSubShader(subShaderIndex);
    if (!subShader.GetCastsShadows())
        return nullptr;
    const int own = subShader.GetShadowCasterPassIndex();
    // A negative index means the subshader uses the first caster found in the whole shader. That
    // pass may belong to another subshader, and passIndex then counts within that one.
    if (own < 0)
    {
        passIndex = m_ShadowCasterPassIndex;
        return m_ShadowCasterPass;
    }
    passIndex = own;
    return subShader.GetPass(own);
}

int Shader::GetActiveSubShaderIndex() const
{
    return m_Shader ? m_Shader->GetActiveSubShaderIndex() : -1;
}

ShaderPropertySheet* Shader::CreatePropertySheet(MemLabelIdentifier label) const
{
    return m_Shader ? m_Shader->CreatePropertySheet(label) : nullptr;
}

int Shader::GetSubShaderWithTagValue(int tagID, int valueID) const
{
    if (!m_Shader)
        return -1;
    for (int i = 0; i < m_Shader->GetSubShaderCount(); ++i)
        if (m_Shader->GetSubShader(i).GetTag(tagID) == valueID)
            return i;
    return -1;
}

void Shader::SetMaximumShaderLOD(int lod)
{
    // The limit lives in the runtime shader, and Parse does not carry it over to a newly built
    // one.
    if (m_Shader && m_Shader->GetMaximumShaderLOD() != lod)
        m_Shader->SetMaximumShaderLOD(lod);
}

int Shader::GetMaximumShaderLOD() const
{
    return m_Shader ? m_Shader->GetMaximumShaderLOD() : -1;
}

// ---- Process-wide ----

Shader* Shader::GetDefault()
{
    if (!gDefaultShader)
    {
        Object* found = GetBuiltinResourceManager().GetResource(kClassID, "Internal-ErrorShader.shader");
        // A failed lookup leaves both pointers unset, so the next call tries again. On success
        // they are set together: the asset, and the runtime shader that others borrow.
        if (Shader* shader = dynamic_object_cast<Shader>(found))
        {
            gDefaultShader = shader;
            gDefaultPrismelShader = shader->m_Shader;
        }
    }
    return gDefaultShader;
}

Shader* Shader::GetScreenClearShader()
{
    if (!s_ClearShader)
        s_ClearShader =
            dynamic_object_cast<Shader>(GetBuiltinResourceManager().GetResource(kClassID, "Internal-Clear.shader"));
    return s_ClearShader;
}

void Shader::SetScreenClearShaderForTests(Shader* shader)
{
    s_ClearShader = shader;
}

void Shader::DeleteDefaultPrismelShader()
{
    if (!gDefaultPrismelShader)
        return;
    // Every shader drawing with it lets go first, so none destroys it a second time later.
    dynamic_array<Object*> shaders;
    Object::FindObjectsOfType(kClassID, shaders, false);
    for (Object* object : shaders)
    {
        auto* shader = static_cast<Shader*>(object);
        if (shader->m_Shader == gDefaultPrismelShader)
            shader->m_Shader = nullptr;
    }
    ORVANE_DELETE(gDefaultPrismelShader, kMemShader);
    gDefaultPrismelShader = nullptr;
}

void Shader::CleanupShaders()
{
    DeleteDefaultPrismelShader();
    Prismel::CleanupPrismel();
    CleanupShaderWarmup();
}

void Shader::SetGlobalMaximumShaderLOD(int lod)
{
    if (lod == Prismel::g_GlobalMaximumShaderLOD)
        return;
    // Stored before the loop, so that each PostLoad runs with the new limit in place.
    Prismel::g_GlobalMaximumShaderLOD = lod;
    dynamic_array<Object*> shaders;
    Object::FindObjectsOfType(kClassID, shaders, false);
    for (Object* object : shaders)
    {
        auto* shader = static_cast<Shader*>(object);
        if (shader->m_Shader)
            shader->m_Shader->PostLoad();
    }
}

int Shader::GetGlobalMaximumShaderLOD()
{
    return Prismel::g_GlobalMaximumShaderLOD;
}

void Shader::MarkShaderHasErrors(const Shader* shader)
{
    // Duplicates are allowed: the second entry finds the shader already on the error shader and is
    // skipped.
    s_ShadersWithErrors.push_back(shader ? shader->GetInstanceID() : 0);
}

void Shader::MarkShaderStateNotSupported(const Shader* shader)
{
    s_ShadersWithUnsupportedStates.push_back(shader ? shader->GetInstanceID() : 0);
}

void Shader::HandleShadersWithErrors()
{
    if (s_ShadersWithErrors.empty() && s_ShadersWithUnsupportedStates.empty())
        return;
    // This list goes first because it can add to the other one: a shader left with no subshaders
    // is demoted within the same call.
    for (int id : s_ShadersWithUnsupportedStates)
    {
        Shader* shader = ShaderFromInstanceID(id);
        if (!shader || !shader->m_Shader || shader->m_Shader == gDefaultPrismelShader)
            continue;
        shader->m_Shader->RemoveUnsupportedSubShaders();
        // The cached pass may have belonged to a subshader just removed.
        if (shader->m_ShadowCasterPass)
            shader->FindShadowCasterPass();
        if (shader->m_Shader->GetSubShaderCount() == 0)
            s_ShadersWithErrors.push_back(id);
    }
    s_ShadersWithUnsupportedStates.clear();
    for (int id : s_ShadersWithErrors)
    {
        Shader* shader = ShaderFromInstanceID(id);
        if (!shader || shader->m_Shader == gDefaultPrismelShader)
            continue;
        // One line per demoted shader: it draws with the error shader from now on.
        DebugStringToFile(
            Format("Shader '%s' failed on this device and draws with the error shader.", HookName(shader).c_str())
                .c_str(),
            0, "", __LINE__, kLogModeError, id);
        // Leaves m_Shader null, so the error shader has to be assigned after it.
        shader->DestroyRuntimeShader();
        shader->m_Shader = gDefaultPrismelShader;
        shader->m_ShadowCasterPass = nullptr;
        shader->m_ShadowCasterPassIndex = 0;
    }
    s_ShadersWithErrors.clear();
    // Materials may still cache passes of the runtime shaders trimmed or freed above.
    ResetAllMaterialsCachedPasses();
}

bool Shader::ShaderDisablesBatching(const Shader* shader, float lodFade)
{
    if (!shader || !shader->m_Shader)
        return false;
    // A shader in the LOD-fading mode blocks batching at a lodFade of 0.5 but not at 0.
    const int mode = shader->m_Shader->GetDisableBatching();
    return mode == Prismel::IntShader::kBatchingDisabledAlways ||
           (mode == Prismel::IntShader::kBatchingDisabledWhileLodFading && lodFade != 0.0f);
}

void Shader::SetScriptingCurrentShader(const Shader* shader)
{
    s_ScriptingCurrentShader = shader;
}

void Shader::SetResetAllMaterialsCachedPassesCallback(void (*callback)())
{
    s_ResetMaterialsCachedPasses = callback;
}

void Shader::ResetForTests()
{
    // The pointers are forgotten without freeing what they point to.
    gDefaultShader = nullptr;
    gDefaultPrismelShader = nullptr;
    s_ClearShader = nullptr;
    s_ShadersWithErrors.clear();
    s_ShadersWithUnsupportedStates.clear();
    s_ScriptingCurrentShader = nullptr;
    Prismel::g_GlobalMaximumShaderLOD = 2147483647;
}

void Shader::SetDefaultForTests(Shader* shader)
{
    gDefaultShader = shader;
    gDefaultPrismelShader = shader ? shader->m_Shader : nullptr;
}

// ---- Serialisation ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

void Shader::UnpackProgramBlob(const std::vector<uint8_t>& compressed, uint32_t decompressedSize)
{
    // With no stored data, the current blob and flag stay as they were.
    if (compressed.empty() || decompressedSize == 0)
        return;
    m_SubProgramBlob.clear();
    // A blob that claims too much, or that does not unpack to exactly its size, gives no
    // programs: the shader then draws with the error shader.
    m_ProgramsRefused = true;
    // Checked before the buffer is sized, so an excessive claim costs no allocation.
    if (decompressedSize > kMaxDecompressedSize)
    {
        ErrorStringObject("Shader program data is larger than allowed; its programs are dropped.", GetInstanceID());
        return;
    }
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4HC, kMemShader);
    if (!decompressor)
        return;
    m_SubProgramBlob.resize_uninitialized(decompressedSize);
    unsigned long sourceSize = compressed.size();
    // Passed by address and compared afterwards: a claim of 1000 bytes that unpacks to 900 is
    // refused.
    unsigned long destinationSize = decompressedSize;
    const bool ok =
        decompressor->DecompressMemory(compressed.data(), &sourceSize, m_SubProgramBlob.data(), &destinationSize) &&
        destinationSize == decompressedSize;
    // Released before the result is examined, so success and failure both free it.
    ORVANE_DELETE(decompressor, kMemShader);
    if (!ok)
    {
        m_SubProgramBlob.clear();
        ErrorStringObject("Shader program data could not be decompressed; its programs are dropped.", GetInstanceID());
        return;
    }
    // Reached on full success alone; the returns after the flag was raised leave it set for Parse
    // to act on.
    m_ProgramsRefused = false;
}

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        return;
    }
    // The stored form written here carries no compiled programs and says it is baked; a read
    // keeps what a field it lacks held before.
    uint32_t decompressedSize = 0;
    std::vector<uint8_t> compressed;
    bool baked = TransferFunction::IsReading() ? m_ShaderIsBaked : true;
    transfer.Transfer(decompressedSize, "decompressedSize");
    transfer.Transfer(compressed, "m_SubProgramBlob");
    // Byte-sized data can leave the stream off its boundary. The alignments here and after the
    // bool belong to the stored layout, as does the order of the fields.
    transfer.Align();
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Transfer(baked, "m_ShaderIsBaked");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        m_ShaderIsBaked = baked;
        // Unpacked now and used later: AwakeFromLoad starts the parse that takes the programs.
        UnpackProgramBlob(compressed, decompressedSize);
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Shader)
