/*
 * Each constructor fills one of three words (type, name ID or instance ID) and leaves the others
 * at their defaults, so ToEngine can copy all three without asking which form was used.
 */
#include "scripting-api/RenderTargetIdentifier.h"

#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/RenderTexture.h"
#include "scripting-api/Shader.h"

namespace OrvaneEngine::Rendering
{
RenderTargetIdentifier::RenderTargetIdentifier(const std::string& propertyName)
    : m_NameID(Shader::PropertyToID(propertyName))
{
}

RenderTargetIdentifier::RenderTargetIdentifier(const RenderTexture* texture)
{
    // The liveness test comes before the read, so a destroyed texture ends up like null, with ID
    // 0.
    if (texture != nullptr && ObjectRefBase::IsNativeObjectAlive(texture))
        m_InstanceID = texture->m_InstanceID.load(std::memory_order_relaxed);
}

RenderTextureParam RenderTargetIdentifier::ToEngine() const
{
    RenderTextureParam param;
    param.builtinType = m_Type;
    param.nameID = m_NameID;
    param.instanceID = m_InstanceID;
    return param;
}
} // namespace OrvaneEngine::Rendering
