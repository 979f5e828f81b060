#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderRuntime.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>

namespace
{
constexpr int kBuiltinMaterialHideFlags = 61;
}

void BuiltinShaderSettings::CreateMaterialIfNeeded(Orvane::Material*& material, int requiredPasses) const
{
    Shader* shader = m_Shader;
    if (shader == nullptr)
        return;
    const Prismel::IntShader* runtime = shader->GetPrismelShader();
    if (runtime == nullptr || !runtime->HasActiveSubShader() || runtime->GetPassCount() < requiredPasses)
    {
        // The loops ask on every render: one report per shader, not one per frame.
        if (m_ReportedShaderID == shader->GetInstanceID() && m_ReportedPasses == requiredPasses)
            return;
        m_ReportedShaderID = shader->GetInstanceID();
        m_ReportedPasses = requiredPasses;
        char message[96];
        std::snprintf(message, sizeof(message), "This custom render path shader needs to have at least %i passes.",
                      requiredPasses);
        ErrorStringObject(message, shader->GetInstanceID());
        return;
    }
    if (material == nullptr)
        material = Orvane::Material::CreateMaterial(*shader, kBuiltinMaterialHideFlags);
    else if (material->GetShader() != shader)
        material->SetShader(shader);
}

void GraphicsSettings::InitializeClass()
{
    RenderManager::InitializeClass();
}

void GraphicsSettings::CleanupClass()
{
    RenderManager::CleanupClass();
}

void GraphicsSettings::SmartReset()
{
    Super::SmartReset();
    m_Deferred.m_Mode = BuiltinShaderSettings::kBuiltinShaderBuiltin;
    m_DeferredReflections.m_Mode = BuiltinShaderSettings::kBuiltinShaderBuiltin;
    m_LegacyDeferred.m_Mode = BuiltinShaderSettings::kBuiltinShaderBuiltin;
    m_ShaderSettings.useScreenSpaceShadows = false;
}

BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int type)
{
    switch (type)
    {
    case kDeferredReflections:
        return m_DeferredReflections;
    case kLegacyDeferredLighting:
        return m_LegacyDeferred;
    default:
        return m_Deferred;
    }
}

const BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int type) const
{
    return const_cast<GraphicsSettings*>(this)->GetBuiltinShaderSettings(type);
}

void GraphicsSettings::WarmupPreloadedShaders()
{
    for (const PPtr<ShaderVariantCollection>& reference : m_PreloadedShaders)
        if (ShaderVariantCollection* collection = reference)
            collection->WarmupShaders();
}

void WarmupPreloadedShaders()
{
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
        settings->WarmupPreloadedShaders();
}

GraphicsSettings& GetGraphicsSettings()
{
    return static_cast<GraphicsSettings&>(GetManagerFromContext(ManagerContext::kGraphicsSettings));
}

GraphicsSettings* GetGraphicsSettingsPtr()
{
    return dynamic_object_cast<GraphicsSettings>(GetManagerPtrFromContext(ManagerContext::kGraphicsSettings));
}

ORVANE_IMPLEMENT_OBJECT(GraphicsSettings, false)

void RegisterClass_GraphicsSettings()
{
    RegisterInitializeClassCallback(GraphicsSettings::kClassID, &GraphicsSettings::RegisterClass,
                                    &GraphicsSettings::InitializeClass, nullptr, &GraphicsSettings::CleanupClass);
}

// ---- Serialisation ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void BuiltinShaderSettings::Transfer(TransferFunction& transfer)
{
    // Stored mode first, though the shader comes first in memory.
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Shader, "m_Shader");
}

template<class TransferFunction>
void PlatformShaderSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(useScreenSpaceShadows, "useScreenSpaceShadows");
}

template<class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_Deferred, "m_Deferred");
    transfer.Transfer(m_DeferredReflections, "m_DeferredReflections");
    transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
    transfer.Transfer(m_ShaderSettings, "m_ShaderSettings");
    transfer.Align();
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)
