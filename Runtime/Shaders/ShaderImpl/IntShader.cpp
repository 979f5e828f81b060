/*
 * Decides which sub-shader and passes a runtime shader draws with. Each SubShader summarises its
 * passes as a mask of render paths, a queue and a shadow caster index. IntShader::PostLoad then
 * picks the active sub-shader and one per render path from those summaries, the pass counts and
 * the LOD limit. RemoveUnsupportedSubShaders drops passes or whole sub-shaders, which shifts
 * indices, so PostLoad has to run again after a removal. Passes are reference counted and may be
 * shared between sub-shaders, while an IntShader owns its sub-shaders outright.
 */
#include "Runtime/Shaders/ShaderImpl/IntShader.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderParser/ShaderParserContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Prismel
{
int g_GlobalMaximumShaderLOD = INT_MAX;

namespace
{
bool s_PrismelInitialized = false;

int FindTag(const ShaderTagMap& tags, int tagID)
{
    auto it = tags.find(tagID);
    return it == tags.end() ? -1 : it->second;
}

// The queue of a "QUEUE" tag value; logs and leaves the output alone when it is no queue.
void ReadQueueTag(const ShaderTagMap& tags, int& queue)
{
    // The tag's value is itself an id in the tag name table, so it is turned back into text before
    // parsing; -1 means the tag is absent.
    const int value = FindTag(tags, shadertag::kQueue);
    if (value == -1)
        return;
    const char* text = shadertag::GetShaderTagName(value);
    if (!ParseQueueAndOffset(text, queue))
        ErrorString((std::string("Undefined Queue: '") + text + "'").c_str());
}

bool HasPathBit(int mask, int path)
{
    return (mask & (1 << path)) != 0;
}
} // namespace

// Matches without regard to case and accepts a queue name alone or followed by a signed number:
// "Geometry" gives 2000, "Geometry+10" gives 2010 and "Transparent-5" gives 2995. The output is
// written only on success, so callers can preset a default.
bool ParseQueueAndOffset(const char* text, int& output)
{
    struct Queue
    {
        const char* name;
        int value;
    };
    static constexpr Queue kQueues[] = {
        {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};
    const std::string upper = ToUpper(std::string(text));
    for (const Queue& queue : kQueues)
    {
        const size_t length = std::strlen(queue.name);
        if (upper.compare(0, length, queue.name) != 0)
            continue;
        if (upper.size() == length)
        {
            output = queue.value;
            return true;
        }
        const char* rest = upper.c_str() + length;
        char* end = nullptr;
        const long offset = std::strtol(rest, &end, 10);
        // When strtol consumes nothing, as for "GEOMETRYX", the text is no offset and the search
        // goes on. No queue name is a prefix of another, so it then ends in false.
        if (end != rest)
        {
            output = queue.value + static_cast<int>(offset);
            return true;
        }
    }
    return false;
}

// ---- Sub-shaders ----

SubShader::SubShader(const SubShader& other)
    : m_Passes(other.m_Passes), m_PassCount(other.m_PassCount), m_Tags(other.m_Tags), m_LOD(other.m_LOD),
      m_CastsShadows(other.m_CastsShadows), m_ShadowCasterPass(other.m_ShadowCasterPass)
{
    // The copy shares the passes instead of cloning them, so it takes a reference of its own on
    // each to balance the Release in the destructor. The path mask, lighting flags and queue are
    // not copied; PostLoad on the copy derives them.
    for (Pass* pass : m_Passes)
        pass->Retain();
}

SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

SubShader* SubShader::CreateFromSubShader(const SubShader& source)
{
    return ORVANE_NEW(SubShader, kMemShader)(source);
}

void SubShader::AddPass(Pass* pass)
{
    // Takes over the caller's reference: there is no Retain here, yet the destructor and
    // RemovePassAt release the pass.
    m_Passes.push_back(pass);
    m_PassCount = static_cast<int>(m_Passes.size());
}

int SubShader::GetTag(int tagID) const
{
    return FindTag(m_Tags, tagID);
}

void SubShader::FindNamedPasses(const std::string& name, std::vector<Pass*>& found) const
{
    for (Pass* pass : m_Passes)
        if (pass->GetName() == name)
        {
            // Each pass found carries a new reference for the caller, which must release it or
            // hand it on, for instance to AddPass.
            pass->Retain();
            found.push_back(pass);
        }
}

int SubShader::FindShadowCasterPass() const
{
    for (size_t i = 0; i < m_Passes.size(); ++i)
    {
        const int value = m_Passes[i]->GetTag(shadertag::kLightMode);
        if (value != -1 && StrICmp(shadertag::GetShaderTagName(value), "SHADOWCASTER") == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void SubShader::RemovePassAt(size_t index)
{
    // Later passes move down by one, so a stored pass index such as m_ShadowCasterPass must be
    // looked up again after this.
    m_Passes[index]->Release();
    m_Passes.erase(m_Passes.begin() + static_cast<std::ptrdiff_t>(index));
    m_PassCount = static_cast<int>(m_Passes.size());
}

void SubShader::PostLoad()
{
    // Everything derived is reset first, because PostLoad runs again whenever the LOD limit of the
    // shader changes. m_CastsShadows is the exception: it is only ever switched off here.
    m_RenderPathMask = 0;
    m_HasForwardAddPass = false;
    m_SupportsFullForwardShadows = false;
    m_HasLightingPasses = false;
    bool hasAlways = false;
    for (Pass* pass : m_Passes)
    {
        const int lightMode = pass->GetLightMode();
        if ((lightMode >= kPassVertex && lightMode <= kPassPrePassFinal) || lightMode == kPassDeferred)
            m_RenderPathMask |= 1 << GetRenderPathFromLightMode(lightMode);
        if (HasPathBit(m_RenderPathMask, 0) || HasPathBit(m_RenderPathMask, 2) || HasPathBit(m_RenderPathMask, 3))
            m_HasLightingPasses = true;
        if (lightMode == kPassAlways)
            hasAlways = true;
        if (lightMode == kPassForwardAdd)
        {
            m_HasForwardAddPass = true;
            if (pass->GetState().GetSupportsFullForwardShadows() ||
                pass->GetTags().count(shadertag::kShadowSupport) != 0)
                m_SupportsFullForwardShadows = true;
        }
    }
    // A sub-shader whose only drawing passes are "always" passes would match no render path. The
    // value 5 sets bits 0 and 2, so it can be chosen for paths 0 and 2. This happens after the
    // loop, so it does not set m_HasLightingPasses.
    if (m_RenderPathMask == 0 && hasAlways)
        m_RenderPathMask = 5;
    m_ShadowCasterPass = FindShadowCasterPass();
    if (GetTag(shadertag::kForceNoShadowCasting) == shadertag::kTrue)
        m_CastsShadows = false;
    // -1 stands for no queue of its own and makes IntShader::GetRenderQueue fall back to the queue
    // of the shader.
    m_RenderQueue = -1;
    ReadQueueTag(m_Tags, m_RenderQueue);
}

// Has side effects: it sets up pass options and removes failing passes, so true can mean a reduced
// sub-shader. On an early false the remaining passes are left unchecked, as
// RemoveUnsupportedSubShaders deletes the sub-shader anyway.
bool SubShader::IsSubShaderSupported()
{
    int removedPaths = 0;
    bool removed = false;
    for (size_t i = 0; i < m_Passes.size();)
    {
        Pass* pass = m_Passes[i];
        pass->SetupPassOptions();
        if (pass->IsPassSupported())
        {
            ++i;
            continue;
        }
        const int lightModeValue = pass->GetTag(shadertag::kLightMode);
        // A failing pass with no light mode, or with one of the vertex modes, rejects the whole
        // sub-shader. A failure in any other mode costs only its render path.
        if (lightModeValue == -1 || lightModeValue == shadertag::kVertex || lightModeValue == shadertag::kVertexLM ||
            lightModeValue == shadertag::kVertexLMRGBM)
            return false;
        removedPaths |= 1 << pass->GetRenderPath();
        removed = true;
        // The index stays put, since the next pass has just moved into this slot.
        RemovePassAt(i);
    }
    if (removed)
    {
        // One failing pass takes the rest of its render path with it.
        for (size_t i = 0; i < m_Passes.size();)
        {
            // With a failed pass on path 2, removedPaths is 4 and every remaining pass on path 2
            // goes too, even one that is supported itself.
            if ((removedPaths & (1 << m_Passes[i]->GetRenderPath())) != 0)
                RemovePassAt(i);
            else
                ++i;
        }
        if (m_ShadowCasterPass >= 0)
            m_ShadowCasterPass = FindShadowCasterPass();
    }
    if (m_Passes.empty())
    {
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - All passes removed\n", g_LastParsedShaderName.c_str());
        return false;
    }
    return true;
}

// ---- Runtime shaders ----

IntShader::IntShader() = default;

IntShader::~IntShader()
{
    SetDefaultProperties(nullptr);
    for (SubShader* subShader : m_SubShaders)
        ORVANE_DELETE(subShader, kMemShader);
}

void IntShader::SetDefaultProperties(ShaderPropertySheet* sheet)
{
    // The shader holds one reference to its sheet and takes over the one passed in; null just
    // drops the old sheet, as the destructor does.
    if (m_DefaultProperties)
        m_DefaultProperties->Release(kMemShader);
    m_DefaultProperties = sheet;
}

int IntShader::GetTag(int tagID, bool activeOnly) const
{
    if (activeOnly)
    {
        const SubShader* active = GetActiveSubShaderPtr();
        return active ? active->GetTag(tagID) : -1;
    }
    // Without activeOnly the first sub-shader that has the tag answers, whether or not it is the
    // one drawing.
    for (const SubShader* subShader : m_SubShaders)
    {
        const int value = subShader->GetTag(tagID);
        if (value != -1)
            return value;
    }
    return -1;
}

const std::string* IntShader::GetDependency(const std::string& name) const
{
    for (const auto& dependency : m_Dependencies)
        if (dependency.first == name)
            return &dependency.second;
    return nullptr;
}

int IntShader::GetRenderQueue(int subShaderIndex) const
{
    if (subShaderIndex >= 0 && subShaderIndex < GetSubShaderCount())
    {
        const int own = m_SubShaders[static_cast<size_t>(subShaderIndex)]->GetRenderQueue();
        if (own != -1)
            return own;
    }
    return m_RenderQueue;
}

ShaderPropertySheet* IntShader::CreatePropertySheet(MemLabelIdentifier label) const
{
    if (!m_DefaultProperties)
        return ORVANE_NEW(ShaderPropertySheet, label)(label);
    return ORVANE_NEW(ShaderPropertySheet, label)(label, *m_DefaultProperties);
}

void IntShader::SetMaximumShaderLOD(int lod)
{
    if (lod == m_MaximumShaderLOD)
        return;
    m_MaximumShaderLOD = lod;
    // The choice of sub-shaders depends on the limit, so it is made again. A limit of -1 returns
    // the shader to the global one.
    PostLoad();
}

SubShader* IntShader::GetActiveSubShaderPtr() const
{
    if (m_SubShaders.empty())
        return nullptr;
    // An index out of range falls back to the first sub-shader, so null comes back only when there
    // are none.
    const int index = m_ActiveSubShader >= 0 && m_ActiveSubShader < GetSubShaderCount() ? m_ActiveSubShader : 0;
    return m_SubShaders[static_cast<size_t>(index)];
}

int IntShader::GetPassCount() const
{
    const SubShader* active = GetActiveSubShaderPtr();
    return active ? active->GetPassCount() : 0;
}

Pass* IntShader::GetPass(int passIndex) const
{
    const SubShader* active = GetActiveSubShaderPtr();
    if (!active || passIndex < 0 || passIndex >= active->GetPassCount())
        return nullptr;
    return active->GetPass(passIndex);
}

void IntShader::PostLoad()
{
    m_HasLightingPasses = false;
    for (SubShader* subShader : m_SubShaders)
    {
        subShader->PostLoad();
        m_HasLightingPasses = m_HasLightingPasses || subShader->GetHasLightingPasses();
    }
    const int limit = m_MaximumShaderLOD == -1 ? g_GlobalMaximumShaderLOD : m_MaximumShaderLOD;
    // With LODs 400 and 200 and a limit of 300, the first sub-shader is passed over and index 1
    // becomes active. List order decides, not the highest LOD.
    auto usable = [&](const SubShader* s) { return s->GetPassCount() > 0 && s->GetLOD() <= limit; };

    m_ActiveSubShader = -1;
    for (size_t i = 0; i < m_SubShaders.size() && m_ActiveSubShader < 0; ++i)
        if (usable(m_SubShaders[i]))
            m_ActiveSubShader = static_cast<int>(i);
    for (int path = 0; path < kRenderPathCount; ++path)
    {
        m_SubShaderForRenderPath[path] = -1;
        for (size_t i = 0; i < m_SubShaders.size(); ++i)
            if (usable(m_SubShaders[i]) && HasPathBit(m_SubShaders[i]->GetRenderPathMask(), path))
            {
                m_SubShaderForRenderPath[path] = static_cast<int>(i);
                break;
            }
        // Paths 0 and 1 keep what they found. For path 2 or above, if path 0 uses sub-shader 0 and
        // path 2 was first found in sub-shader 1, the entry for path 2 goes back to -1.
        if (path < 2 || m_SubShaderForRenderPath[path] < 0)
            continue;
        // An earlier sub-shader serving a simpler path wins over a later one for a richer path.
        for (int lower = 0; lower < path; ++lower)
            if (m_SubShaderForRenderPath[lower] >= 0 &&
                m_SubShaderForRenderPath[lower] < m_SubShaderForRenderPath[path])
            {
                m_SubShaderForRenderPath[path] = -1;
                break;
            }
    }
    // Done after the path search, so with nothing usable the path entries stay -1 while the first
    // sub-shader still serves as active.
    if (m_ActiveSubShader < 0)
        m_ActiveSubShader = 0;

    // These defaults hold when there is no sub-shader or the active one lacks the tag; an
    // unreadable queue tag also leaves 2000.
    m_RenderQueue = 2000;
    m_IgnoreProjector = false;
    m_DisableBatching = kBatchingEnabled;
    const SubShader* active = GetActiveSubShaderPtr();
    if (!active)
        return;
    ReadQueueTag(active->GetTags(), m_RenderQueue);
    m_IgnoreProjector = active->GetTag(shadertag::kIgnoreProjector) == shadertag::kTrue;
    const int batching = active->GetTag(shadertag::GetShaderTagID("DisableBatching"));
    if (batching == shadertag::kTrue)
        m_DisableBatching = kBatchingDisabledAlways;
    else if (batching != -1 && batching == shadertag::GetShaderTagID("LodFading"))
        m_DisableBatching = kBatchingDisabledWhileLodFading;
}

void IntShader::RemoveUnsupportedSubShaders()
{
    // Walks backwards so that an erase moves only entries already checked.
    for (size_t i = m_SubShaders.size(); i-- > 0;)
    {
        if (m_SubShaders[i]->IsSubShaderSupported())
            continue;
        ORVANE_DELETE(m_SubShaders[i], kMemShader);
        m_SubShaders.erase(m_SubShaders.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void IntShader::CreateStateBlocksForKey(uint32_t key, const ShaderPropertySheet* local,
                                        const ShaderPropertySheet* global)
{
    // Covers all sub-shaders, not just the active one, so a later change of the active index finds
    // states for this key already built.
    for (SubShader* subShader : m_SubShaders)
        for (int i = 0; i < subShader->GetPassCount(); ++i)
            subShader->GetPass(i)->GetState().BuildDeviceStates(key, local, global);
}

void InitPrismel()
{
    // Repeated calls do nothing, so a global LOD limit set in between survives. After
    // CleanupPrismel the next call resets it.
    if (s_PrismelInitialized)
        return;
    s_PrismelInitialized = true;
    g_GlobalMaximumShaderLOD = INT_MAX;
}

void CleanupPrismel()
{
    s_PrismelInitialized = false;
    g_LastParsedShaderName.clear();
}
} // namespace Prismel
