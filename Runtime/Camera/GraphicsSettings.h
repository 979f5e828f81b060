#pragma once
// GraphicsSettings: the renderer's global settings asset. It names the shaders of the deferred
// paths' lighting and reflections, the shaders every build keeps, the variant collections warmed
// up at start-up, and whether directional shadows are collected in screen space. Its class
// start-up brings up the render manager.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <vector>

class Shader;
class ShaderVariantCollection;
namespace Orvane
{
class Material;
}

struct BuiltinShaderSettings
{
    enum BuiltinShaderMode
    {
        kBuiltinShaderDisabled = 0,
        kBuiltinShaderBuiltin = 1,
        kBuiltinShaderCustom = 2,
    };

    PPtr<Shader> m_Shader;
    int m_Mode = kBuiltinShaderBuiltin;

    // Gives material a shader of this setting when one resolves and has at least requiredPasses
    // passes in its active sub-shader: a new material (hide flags 61) when material is null, the
    // same material switched to this shader otherwise. Leaves material alone when it cannot.
    void CreateMaterialIfNeeded(Orvane::Material*& material, int requiredPasses) const;

    // The shader and pass count last reported as too few passes (not stored).
    mutable int m_ReportedShaderID = 0;
    mutable int m_ReportedPasses = 0;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct PlatformShaderSettings
{
    bool useScreenSpaceShadows = false;

    static const char* GetTypeString() { return "PlatformShaderSettings"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class GraphicsSettings : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(GraphicsSettings, GlobalGameManager, 30, "GraphicsSettings")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    enum BuiltinShaderType
    {
        kDeferredShading = 0,
        kDeferredReflections = 1,
        kLegacyDeferredLighting = 2,
    };

    GraphicsSettings(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode) override {}
    void SmartReset() override;

    // Any type outside the three selects the deferred shading setting.
    BuiltinShaderSettings& GetBuiltinShaderSettings(int type);
    const BuiltinShaderSettings& GetBuiltinShaderSettings(int type) const;

    std::vector<PPtr<Shader>>& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }
    std::vector<PPtr<ShaderVariantCollection>>& GetPreloadedShaders() { return m_PreloadedShaders; }
    PlatformShaderSettings& GetShaderSettings() { return m_ShaderSettings; }
    const PlatformShaderSettings& GetShaderSettings() const { return m_ShaderSettings; }

    // Every preloaded collection that resolves, in order; the others are skipped.
    void WarmupPreloadedShaders();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_DeferredReflections;
    BuiltinShaderSettings m_LegacyDeferred;
    std::vector<PPtr<Shader>> m_AlwaysIncludedShaders;
    std::vector<PPtr<ShaderVariantCollection>> m_PreloadedShaders;
    PlatformShaderSettings m_ShaderSettings;
};

GraphicsSettings& GetGraphicsSettings();
// Null when the global managers carry none.
GraphicsSettings* GetGraphicsSettingsPtr();
void RegisterClass_GraphicsSettings();
