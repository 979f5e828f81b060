#pragma once
// The compiled variants of one shader stage of a pass, and the choice among them for the
// keywords a draw enables: the variant with the most wanted keywords, where every keyword the
// draw did not ask for costs 16. Choices are cached per wanted set; variants that fail on the
// device are excluded for good.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

class Shader;
struct PropertyNamesSet;

namespace Prismel
{
class Pass;
class SubProgram;
struct ParserProgram;

enum ShaderSnippetResult
{
    kShaderSnippetOk = 0,
    kShaderSnippetError = 1,
    kShaderSnippetUnsupported = 2,
};

struct ShaderKeywordSetHash
{
    size_t operator()(const ShaderKeywordSet& set) const
    {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t word : set.m_Bits)
            h = (h ^ word) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};

class Program : public ThreadSharedObject
{
public:
    Program(size_t expectedSubPrograms, ShaderType stage);

    static Program* CreateFromParsedProgram(const ParserProgram& parsed, ShaderType stage, int gpuProgramID,
                                            PropertyNamesSet* propertyNames, const Shader* shader);

    // Takes ownership; a sub-program whose GPU program already failed is destroyed and its
    // keywords excluded.
    void AddSubProgram(SubProgram* subProgram);
    bool IsSupported() const;
    void ComputeSupportsShadows();
    bool GetSupportsShadows() const { return m_SupportsShadows; }
    void MarkVariantAsUnsupported(const ShaderKeywordSet& keywords);
    // Removes every variant of the sets; the last variant moves into each freed place.
    void RemoveVariants(const std::vector<ShaderKeywordSet>& keywordSets);
    SubProgram* GetMatchingSubProgram(const Shader* shader, const Pass* pass, const ShaderKeywordSet& wanted,
                                      ShaderKeywordSet& used, ShaderSnippetResult& result);

    size_t GetSubProgramCount() const { return m_SubPrograms.size(); }
    SubProgram* GetSubProgram(size_t index) const { return m_SubPrograms[index]; }
    const std::vector<ShaderKeywordSet>& GetKeywordSets() const { return m_KeywordSets; }
    const std::vector<ShaderKeywordSet>& GetUnsupportedVariants() const { return m_UnsupportedVariants; }
    size_t GetCacheSize() const { return m_Cache.size(); }
    int GetGpuProgramID() const { return m_GpuProgramID; }
    void SetGpuProgramID(int id) { m_GpuProgramID = id; }
    ShaderType GetStage() const { return m_Stage; }

protected:
    ~Program() override;

private:
    std::vector<SubProgram*> m_SubPrograms;
    std::vector<ShaderKeywordSet> m_KeywordSets;
    std::unordered_map<ShaderKeywordSet, SubProgram*, ShaderKeywordSetHash> m_Cache;
    int m_GpuProgramID = -1;
    ShaderType m_Stage;
    std::vector<ShaderKeywordSet> m_UnsupportedVariants;
    bool m_HasSubPrograms = false;
    bool m_SupportsShadows = false;
};

// The index of the best candidate for the wanted set (score: shared keywords minus 16 per
// keyword the candidate has and the wanted set lacks; the earliest wins a tie), never one
// equal to an excluded set; -1 when there is none.
int FindBestMatchingShaderKeywordSet(const ShaderKeywordSet& wanted, const ShaderKeywordSet* candidates,
                                     size_t candidateCount, const std::vector<ShaderKeywordSet>* excluded = nullptr);
} // namespace Prismel
