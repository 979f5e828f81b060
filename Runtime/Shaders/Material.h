#pragma once
// Material, as far as the canvas and the text code draw with one: the shader it names, its
// main texture, its passes and the channel assignments a pass hands to the draw. Until the
// shader runtime lands, the passes are what the creator gives the material.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/Texture.h"

#include <string>
#include <vector>

struct ShaderPassContext;

namespace Orvane
{
class Material : public NamedObject
{
    ORVANE_DECLARE_OBJECT(Material, NamedObject, 21, "Material")
public:
    Material(MemLabelIdentifier label, ObjectCreationMode mode);

    // A new material for the shader, with the hide flags, and one pass.
    static Material* CreateMaterial(const char* shaderName, int hideFlags);

    const std::string& GetShaderName() const { return m_ShaderName; }
    void SetShaderName(const char* name) { m_ShaderName = name; }
    void SetTexture(Texture* texture) { m_MainTexture = texture; }
    Texture* GetTexture() const { return m_MainTexture; }

    int GetPassCount() const { return static_cast<int>(m_Passes.size()); }
    // Passes with these channel assignments; an unusable pass has none.
    void SetPasses(const std::vector<ChannelAssigns>& passes, const std::vector<bool>& usable);
    // Applies the pass for drawing: its channel assignments, or null when it cannot be used.
    const ChannelAssigns* SetPassSlow(int pass, ShaderPassContext& context);
    int GetSetPassCountForTests() const { return m_SetPassCount; }

private:
    std::string m_ShaderName;
    PPtr<Texture> m_MainTexture;
    std::vector<ChannelAssigns> m_Passes;
    std::vector<bool> m_PassUsable;
    int m_SetPassCount = 0;
};
} // namespace Orvane

void RegisterClass_Material();
