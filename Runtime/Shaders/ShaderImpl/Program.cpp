/*
 * Holds the keyword variants of one shader stage and picks the one that fits a requested keyword
 * set best. Variants and their keyword sets lie in two parallel vectors, so each change must touch
 * both at the same index. A lookup goes through the cache first, then scores the variants,
 * compiles the winner and remembers the answer. Variants the device rejects go on an exclusion
 * list that later searches pass over.
 */
#include "Runtime/Shaders/ShaderImpl/Program.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/SubProgram.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"

#include <bit>
#include <climits>

namespace Prismel
{
namespace
{
// A missing device counts as the null renderer, so support checks are also skipped when there is
// no device at all.
bool IsNullRenderer()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    return !device || device->GetRenderer() == kGfxRendererNull;
}

void DestroySubProgramOnDevice(SubProgram* subProgram)
{
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DestroySubProgram(subProgram);
    else
        delete subProgram;
}

// Keywords 6-8: "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE".
constexpr uint32_t kShadowKeywordBits = (1u << 6) | (1u << 7) | (1u << 8);
} // namespace

// A keyword the variant shares with the request counts 1, one that was not requested costs 16. For
// a request of A and B, a variant with A alone scores 1 and one with A, B and C scores 2 - 16 =
// -14, so the first wins. Returns -1 when there are no candidates or all are excluded.
int FindBestMatchingShaderKeywordSet(const ShaderKeywordSet& wanted, const ShaderKeywordSet* candidates,
                                     size_t candidateCount, const std::vector<ShaderKeywordSet>* excluded)
{
    int best = -1;
    int bestScore = INT_MIN;
    for (size_t i = 0; i < candidateCount; ++i)
    {
        const ShaderKeywordSet& candidate = candidates[i];
        int matched = 0;
        int extra = 0;
        for (int w = 0; w < ShaderKeywordSet::kWordCount; ++w)
        {
            matched += std::popcount(candidate.m_Bits[w] & wanted.m_Bits[w]);
            extra += std::popcount(candidate.m_Bits[w] & ~wanted.m_Bits[w]);
        }
        const int score = matched - 16 * extra;
        // On equal scores the earlier candidate stays. Testing the score first also saves the walk
        // through the excluded sets for candidates that could not win.
        if (score <= bestScore)
            continue;
        bool isExcluded = false;
        if (excluded)
            for (const ShaderKeywordSet& set : *excluded)
                if (set == candidate)
                {
                    isExcluded = true;
                    break;
                }
        if (isExcluded)
            continue;
        best = static_cast<int>(i);
        bestScore = score;
    }
    return best;
}

Program::Program(size_t expectedSubPrograms, ShaderType stage) : m_Stage(stage)
{
    m_SubPrograms.reserve(expectedSubPrograms);
    m_KeywordSets.reserve(expectedSubPrograms);
}

Program::~Program()
{
    for (SubProgram* subProgram : m_SubPrograms)
        DestroySubProgramOnDevice(subProgram);
}

// Takes ownership, and a rejected sub-program is destroyed here, so the caller must not use the
// pointer afterwards. One without a GPU program yet is kept; its support is checked on first use
// in GetMatchingSubProgram.
void Program::AddSubProgram(SubProgram* subProgram)
{
    // Set even when the variant is rejected below, so it tells that variants were offered, not
    // that one remains.
    m_HasSubPrograms = true;
    const GpuProgram* gpuProgram = subProgram->GetGpuProgram();
    if (gpuProgram && !gpuProgram->IsSupported() && !IsNullRenderer())
    {
        MarkVariantAsUnsupported(subProgram->GetKeywords());
        DestroySubProgramOnDevice(subProgram);
        return;
    }
    m_SubPrograms.push_back(subProgram);
    m_KeywordSets.push_back(subProgram->GetKeywords());
}

bool Program::IsSupported() const
{
    return m_HasSubPrograms && !m_SubPrograms.empty();
}

void Program::ComputeSupportsShadows()
{
    m_SupportsShadows = false;
    // The three shadow keywords all lie in the first word of the set, so the other words need no
    // look.
    for (const ShaderKeywordSet& set : m_KeywordSets)
        if (set.m_Bits[0] & kShadowKeywordBits)
            m_SupportsShadows = true;
}

void Program::MarkVariantAsUnsupported(const ShaderKeywordSet& keywords)
{
    for (const ShaderKeywordSet& set : m_UnsupportedVariants)
        if (set == keywords)
            return;
    m_UnsupportedVariants.push_back(keywords);
}

void Program::RemoveVariants(const std::vector<ShaderKeywordSet>& keywordSets)
{
    // The cache holds plain pointers to the sub-programs, which would dangle once a variant is
    // destroyed below.
    m_Cache.clear();
    for (const ShaderKeywordSet& removed : keywordSets)
    {
        for (size_t i = 0; i < m_KeywordSets.size();)
        {
            if (m_KeywordSets[i] != removed)
            {
                ++i;
                continue;
            }
            // The index does not advance after a removal, because the variant moved into this
            // place has not been compared yet.
            DestroySubProgramOnDevice(m_SubPrograms[i]);
            // The last variant takes the freed place: order changes, and with it which of two
            // equally good variants is found first.
            m_SubPrograms[i] = m_SubPrograms.back();
            m_KeywordSets[i] = m_KeywordSets.back();
            m_SubPrograms.pop_back();
            m_KeywordSets.pop_back();
        }
    }
}

SubProgram* Program::GetMatchingSubProgram(const Shader*, const Pass*, const ShaderKeywordSet& wanted,
                                           ShaderKeywordSet& used, ShaderSnippetResult& result)
{
    result = kShaderSnippetOk;
    // Gives the caller a defined set even when no variant is found.
    used = wanted;
    if (m_GpuProgramID == -1 && m_SubPrograms.empty())
        return nullptr;
    auto cached = m_Cache.find(wanted);
    if (cached != m_Cache.end())
    {
        // A null entry is a remembered failure: nothing matched this set before, and the search is
        // not repeated.
        if (cached->second)
            used = cached->second->GetKeywords();
        return cached->second;
    }
    SubProgram* chosen = nullptr;
    const int best =
        FindBestMatchingShaderKeywordSet(wanted, m_KeywordSets.data(), m_KeywordSets.size(), &m_UnsupportedVariants);
    if (best >= 0)
    {
        chosen = m_SubPrograms[static_cast<size_t>(best)];
        used = chosen->GetKeywords();
        chosen->EnsureCompiled();
        const GpuProgram* gpuProgram = chosen->GetGpuProgram();
        // After EnsureCompiled a missing GPU program means failure, unlike in AddSubProgram. The
        // null renderer accepts the variant anyway.
        if ((!gpuProgram || !gpuProgram->IsSupported()) && !IsNullRenderer())
        {
            MarkVariantAsUnsupported(wanted);
            MarkVariantAsUnsupported(used);
            result = kShaderSnippetUnsupported;
        }
    }
    // An unsupported choice is still returned, so callers must look at the result too. It is not
    // cached, so the next lookup with these keywords searches again and can settle on the next
    // best variant.
    if (result != kShaderSnippetUnsupported)
        m_Cache[wanted] = chosen;
    return chosen;
}

Program* Program::CreateFromParsedProgram(const ParserProgram& parsed, ShaderType stage, int gpuProgramID,
                                          PropertyNamesSet* propertyNames, const Shader* shader)
{
    Program* program = ORVANE_NEW(Program, kMemShader)(parsed.subPrograms.size(), stage);
    program->SetGpuProgramID(gpuProgramID);
    static const int s_ShadowsNative = keywords::Create("SHADOWS_NATIVE");
    // Native shadow variants are skipped on devices without that feature, but the null renderer
    // keeps them.
    const bool nativeShadows = IsNullRenderer() || GetGraphicsCaps().hasNativeShadow;
    for (size_t i = 0; i < parsed.subPrograms.size(); ++i)
    {
        const ParserSubProgram& parsedSub = *parsed.subPrograms[i];
        if (parsedSub.keywords.IsEnabled(s_ShadowsNative) && !nativeShadows)
            continue;
        SubProgram* subProgram = SubProgram::CreateFromParsedSubProgram(parsedSub, propertyNames, shader);
        if (!subProgram)
            continue;
        // Only the first variant is compiled now; the others on first use.
        if (i == 0)
            subProgram->EnsureCompiled();
        // The first variant is compiled before it is added, so AddSubProgram can already reject
        // it. If index 0 was skipped above, nothing is compiled in this loop.
        program->AddSubProgram(subProgram);
    }
    // The caller owns the creation reference and has to release it.
    return program;
}
} // namespace Prismel
