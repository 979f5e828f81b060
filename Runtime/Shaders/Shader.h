#pragma once
// Shader: the engine object materials reference. Its text is the shader source; it carries an
// LZ4-compressed blob of compiled GPU programs and the shaders it depends on. On load the text
// becomes a runtime shader; one that cannot be built draws with the built-in error shader, so
// every material always has something to draw with. The class also owns the default and clear
// shaders, the global maximum LOD and the per-frame handling of shaders found broken.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <string>
#include <vector>

class ShaderPropertySheet;

namespace Prismel
{
class IntShader;
class Pass;
} // namespace Prismel

class Shader : public TextAsset
{
    ORVANE_DECLARE_OBJECT(Shader, TextAsset, 48, "Shader")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // The stored blob may not unpack to more than this.
    static constexpr uint32_t kMaxDecompressedSize = 64u * 1024u * 1024u;

    Shader(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Shader() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    const char* GetName() const override;
    bool SetScript(const std::string& text, bool raw) override { return TextAsset::SetScript(text, raw); }
    // Re-parses; whether the result is supported.
    bool SetScript(const std::string& text) override;
    std::string GetScriptClassName() const override { return m_ParsedName; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void Parse();
    void ParseAndPostLoad();
    void PostLoad();
    void ParseShaderIfNeeded();
    // The runtime shader is not the shared error shader's.
    bool IsSupported() const;

    // The runtime shader; the default one while unparsed or unsupported.
    Prismel::IntShader* GetPrismelShader() const { return m_Shader; }
    // Entry i of the compiled-program blob; false when absent, out of range or malformed.
    bool GetBlobData(int index, const uint8_t*& data, uint32_t& size) const;
    // The shader a dependency name of the runtime shader points at, or null.
    Shader* GetDependency(const std::string& name);
    // The shadow caster of that sub-shader (passIndex its index), or null.
    Prismel::Pass* GetShadowCasterPassToUse(int subShaderIndex, int& passIndex) const;
    Prismel::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    int GetActiveSubShaderIndex() const;
    // A new sheet copied from the runtime shader's defaults; the caller's reference.
    ShaderPropertySheet* CreatePropertySheet(MemLabelIdentifier label) const;
    // The first sub-shader whose tag has that value; -1 when none.
    int GetSubShaderWithTagValue(int tagID, int valueID) const;
    void SetMaximumShaderLOD(int lod);
    int GetMaximumShaderLOD() const;

    const std::vector<PPtr<Shader>>& GetDependencies() const { return m_Dependencies; }
    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    bool GetShaderIsBaked() const { return m_ShaderIsBaked; }
    void SetShaderIsBaked(bool baked) { m_ShaderIsBaked = baked; }
    // The decompressed blob (tests and tools; emptied by the first parse).
    const dynamic_array<uint8_t>& GetSubProgramBlob() const { return m_SubProgramBlob; }
    void SetSubProgramBlob(const uint8_t* data, size_t size);

    // ---- Process-wide ----
    // The per-frame handler joins the player loop; its queues empty at clean-up.
    static void InitializeClass();
    static void CleanupClass();
    static Shader* GetDefault();
    static Shader* GetScreenClearShader();
    static void LoadDefaultShaders() { GetDefault(); }
    static void DeleteDefaultPrismelShader();
    static void CleanupShaders();
    static void SetGlobalMaximumShaderLOD(int lod);
    static int GetGlobalMaximumShaderLOD();
    static void MarkShaderHasErrors(const Shader* shader);
    static void MarkShaderStateNotSupported(const Shader* shader);
    // Once per frame and before each camera: demotes the shaders queued while drawing.
    static void HandleShadersWithErrors();
    static bool ShaderDisablesBatching(const Shader* shader, float lodFade);
    // The scripting-current shader and its channels, forgotten with its runtime shader.
    static void SetScriptingCurrentShader(const Shader* shader);
    // Whoever caches passes of materials (the material class) is told when shaders re-parse
    // or are demoted, so no cached pass outlives its shader.
    static void SetResetAllMaterialsCachedPassesCallback(void (*callback)());
    // Tests only: the process-wide shader state back to its start; a default shader without
    // the built-in resource file.
    static void ResetForTests();
    static void SetDefaultForTests(Shader* shader);
    // Tests only: the shader GetScreenClearShader answers (null: look it up again).
    static void SetScreenClearShaderForTests(Shader* shader);

private:
    void DestroyRuntimeShader();
    void FindShadowCasterPass();
    // The name the text gives, without building anything.
    void ParseNameOnly();
    // The read blob, refused when too large or not unpacking to exactly its stated size.
    void UnpackProgramBlob(const std::vector<uint8_t>& compressed, uint32_t decompressedSize);

    Prismel::IntShader* m_Shader = nullptr;
    Prismel::Pass* m_ShadowCasterPass = nullptr;
    int m_ShadowCasterPassIndex = 0;
    std::string m_ParsedName;
    dynamic_array<uint8_t> m_SubProgramBlob;
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParsing = false;
    // The stored program blob was refused (too large, or not unpacking to its stated size).
    bool m_ProgramsRefused = false;
};

void RegisterClass_Shader();
