#pragma once
// The runtime shader: an ordered list of sub-shaders, each a list of shared passes with tags
// and a level of detail. After the builder made them, the shader picks the sub-shader it uses
// (support here, level of detail, render paths), reads its queue from the tags, appends its
// fallback's sub-shaders and drops what this device cannot run.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Shader;
class ShaderErrors;
class ShaderPropertySheet;

namespace Prismel
{
class Pass;
struct ParserShader;
struct ParserSubShader;

// The shaders a shader depends on (fallback and use-pass targets), by reference.
using ShaderDependencies = std::vector<PPtr<Shader>>;

extern int g_GlobalMaximumShaderLOD;

// Queue names ("Geometry+1", "Transparent-100", upper or lower case); false, output unchanged,
// for a text that is none.
bool ParseQueueAndOffset(const char* text, int& output);

class SubShader
{
public:
    SubShader() = default;
    // Shares the passes (one more reference each), tags, LOD, shadow casting and caster index;
    // the derived flags wait for the next PostLoad.
    SubShader(const SubShader& other);
    SubShader& operator=(const SubShader&) = delete;
    ~SubShader();

    static SubShader* CreateFromSubShader(const SubShader& source);
    // Null when the sub-shader must be dropped (a use-pass that found nothing).
    static SubShader* CreateFromParsedSubShader(const ParserSubShader& parsed, ShaderDependencies& dependencies,
                                                bool keepDependencies, ShaderErrors& errors, Shader* shader);

    void PostLoad();
    // Drops the passes that cannot run here (with the others of their render path); false when
    // the whole sub-shader cannot run.
    bool IsSubShaderSupported();
    // Every pass of that name, each with one more reference.
    void FindNamedPasses(const std::string& name, std::vector<Pass*>& found) const;

    // Takes the caller's reference.
    void AddPass(Pass* pass);
    int GetValidPassCount() const { return m_PassCount; }
    int GetPassCount() const { return m_PassCount; }
    Pass* GetPass(int index) const { return m_Passes[static_cast<size_t>(index)]; }
    ShaderTagMap& GetTags() { return m_Tags; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    // -1 when the tag is absent.
    int GetTag(int tagID) const;
    int GetLOD() const { return m_LOD; }
    void SetLOD(int lod) { m_LOD = lod; }
    int GetRenderPathMask() const { return m_RenderPathMask; }
    bool GetHasForwardAddPass() const { return m_HasForwardAddPass; }
    bool GetSupportsFullForwardShadows() const { return m_SupportsFullForwardShadows; }
    bool GetHasLightingPasses() const { return m_HasLightingPasses; }
    bool GetCastsShadows() const { return m_CastsShadows; }
    int GetShadowCasterPassIndex() const { return m_ShadowCasterPass; }
    int GetRenderQueue() const { return m_RenderQueue; }

private:
    int FindShadowCasterPass() const;
    void RemovePassAt(size_t index);

    std::vector<Pass*> m_Passes;
    int m_PassCount = 0;
    ShaderTagMap m_Tags;
    int m_LOD = 0;
    int m_RenderPathMask = 0;
    bool m_HasForwardAddPass = false;
    bool m_SupportsFullForwardShadows = false;
    bool m_HasLightingPasses = false;
    bool m_CastsShadows = true;
    int m_ShadowCasterPass = -1;
    int m_RenderQueue = -1;
};

class IntShader
{
public:
    enum
    {
        kRenderPathCount = 5,
    };
    enum DisableBatching
    {
        kBatchingEnabled = 0,
        kBatchingDisabledAlways = 1,
        kBatchingDisabledWhileLodFading = 2,
    };

    IntShader();
    IntShader(const IntShader&) = delete;
    IntShader& operator=(const IntShader&) = delete;
    ~IntShader();

    static IntShader* CreateFromParsedShader(const ParserShader& parsed, ShaderDependencies& dependencies,
                                             bool keepDependencies, ShaderErrors& errors, Shader* shader);

    // -1 when absent; activeOnly looks at the active sub-shader alone.
    int GetTag(int tagID, bool activeOnly) const;
    // The shader name of the first dependency of that name; null when there is none.
    const std::string* GetDependency(const std::string& name) const;
    int GetRenderQueue(int subShaderIndex) const;
    int GetRenderQueue() const { return m_RenderQueue; }
    // A new sheet under the label, copied from the default properties; the caller's reference.
    ShaderPropertySheet* CreatePropertySheet(MemLabelIdentifier label) const;
    void SetMaximumShaderLOD(int lod);
    int GetMaximumShaderLOD() const { return m_MaximumShaderLOD; }

    void PostLoad();
    void ResolveFallback(const ParserShader& parsed, Shader* owner, ShaderDependencies& dependencies,
                         bool keepDependencies, ShaderErrors& errors);
    void LinkShader(ShaderDependencies& dependencies, bool keepDependencies, ShaderErrors& errors);
    void RemoveUnsupportedSubShaders();
    void CreateStateBlocksForKey(uint32_t key, const ShaderPropertySheet* local, const ShaderPropertySheet* global);

    // An empty list (every sub-shader removed) answers 0 passes and no active sub-shader.
    int GetSubShaderCount() const { return static_cast<int>(m_SubShaders.size()); }
    bool HasActiveSubShader() const { return !m_SubShaders.empty(); }
    SubShader& GetSubShader(int index) const { return *m_SubShaders[static_cast<size_t>(index)]; }
    // Null with an empty list.
    SubShader* GetActiveSubShaderPtr() const;
    int GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
    // Passes of the active sub-shader; 0 with an empty list.
    int GetPassCount() const;
    // Null when out of range.
    Pass* GetPass(int passIndex) const;
    // Takes ownership.
    void AddSubShader(SubShader* subShader) { m_SubShaders.push_back(subShader); }
    int GetSubShaderIndexForRenderPath(int renderPath) const { return m_SubShaderForRenderPath[renderPath]; }
    bool GetIgnoreProjector() const { return m_IgnoreProjector; }
    int GetDisableBatching() const { return m_DisableBatching; }
    bool GetHasLightingPasses() const { return m_HasLightingPasses; }
    const std::vector<int>& GetPropertiesAffectingState() const { return m_PropsAffectingState; }
    const ShaderPropertySheet* GetDefaultProperties() const { return m_DefaultProperties; }
    // Takes the caller's reference; releases the old one.
    void SetDefaultProperties(ShaderPropertySheet* sheet);
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetFallbackName() const { return m_FallbackName; }
    void SetFallbackName(const std::string& name) { m_FallbackName = name; }
    std::vector<std::pair<std::string, std::string>>& GetDependencies() { return m_Dependencies; }
    const std::string& GetCustomEditorName() const { return m_CustomEditorName; }

private:
    std::vector<SubShader*> m_SubShaders;
    int m_SubShaderForRenderPath[kRenderPathCount] = {-1, -1, -1, -1, -1};
    int m_ActiveSubShader = -1;
    int m_RenderQueue = 2000;
    int m_MaximumShaderLOD = -1;
    bool m_IgnoreProjector = false;
    int m_DisableBatching = kBatchingEnabled;
    bool m_HasLightingPasses = false;
    std::vector<int> m_PropsAffectingState;
    ShaderPropertySheet* m_DefaultProperties = nullptr;
    std::string m_Name;
    std::string m_FallbackName;
    std::string m_CustomEditorName;
    std::vector<std::pair<std::string, std::string>> m_Dependencies;
};

// Once per process: the global maximum LOD; and its end at shader clean-up.
void InitPrismel();
void CleanupPrismel();

// Text to runtime shader: null when the text does not parse, recorded errors, or nothing is
// left that runs here. The parse tree goes to outParsed (the caller destroys it).
IntShader* ParseShader(const char* text, size_t length, ShaderDependencies& dependencies, bool keepDependencies,
                       ParserShader** outParsed, ShaderErrors& errors, int renderer, Shader* shader);
} // namespace Prismel
