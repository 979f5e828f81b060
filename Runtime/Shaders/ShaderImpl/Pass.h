#pragma once
// One pass of a sub-shader: its render state with the programs, a name, tags and a kind. A
// normal pass sets state, programs and values on the device; a grab pass publishes a copy of
// the screen as a texture; a use-pass placeholder is never applied. Passes are shared by the
// sub-shaders that copy them (fallbacks, use-passes) and live until their last reference goes.
#include "Runtime/GfxDevice/PropertyNamesSet.h"
#include "Runtime/Shaders/ShaderImpl/ShaderState.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <cstdint>
#include <string>

class Shader;
class ShaderErrors;
class ShaderPropertySheet;
struct ChannelAssigns;
struct ShaderPassContext;

namespace Prismel
{
struct ParserGrabPass;
struct ParserPass;

// Light modes of a pass, by the "LIGHTMODE" tag's value compared without regard to case.
enum ShaderPassType
{
    kPassAlways = 0,
    kPassVertex = 1,
    kPassVertexLM = 2,
    kPassVertexLMRGBM = 3,
    kPassForwardBase = 4,
    kPassForwardAdd = 5,
    kPassPrePassBase = 6,
    kPassPrePassFinal = 7,
    kPassShadowCaster = 8,
    kPassShadowCollector = 9,
    kPassDeferred = 10,
    kPassMeta = 11,
    kShaderPassTypeCount = 12,
};
extern const char* const kPassLightModeTypeNames[kShaderPassTypeCount];

// 0 vertex-lit, 1 vertex-lit with lightmaps, 2 forward, 3 light pre-pass, 4 deferred, 5 none.
int GetRenderPathFromLightMode(int lightMode);

class Pass
{
public:
    enum PassType
    {
        kPassNormal = 0,
        kPassUse = 1,
        kPassGrab = 2,
    };
    enum
    {
        kRequireSoftVegetation = 1,
    };

    explicit Pass(PassType kind);
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    // Null when the pass is dropped on this device (deferred without a deferred path).
    static Pass* CreateFromParsedPass(const ParserPass& parsed, ShaderErrors& errors, const Shader* shader);
    static Pass* CreateFromParsedPass(const ParserGrabPass& parsed);

    void Retain() { ++m_RefCount; }
    // The last release destroys the pass.
    void Release();
    int GetRefCount() const { return m_RefCount; }

    // The light mode from the tags (an unknown one is logged and counts as "ALWAYS") and the
    // required options.
    void SetupPassOptions();
    bool IsPassSupported() const;
    // The vertex program's channel bindings for a normal pass; null otherwise. The last
    // argument is not used.
    const ChannelAssigns* ApplyPass(uint32_t stateKey, const ShaderPropertySheet* localProperties,
                                    ShaderPassContext& context, Shader* shader, int unused);
    // A hash of the values the pass's programs would read for these keywords; valid within one
    // run (the pass's address is part of it).
    uint32_t ComputePassValuesHash(const ShaderKeywordSet& keywords, const ShaderPropertySheet* localProperties,
                                   const ShaderPropertySheet* globalProperties, const Shader* shader);
    // The temporary texture pool was emptied: forget the grab textures without releasing them.
    static void DidClearAllTempRenderTextures();
    // Hands the grab textures of the camera's frame back to the pool.
    static void ReleaseGrabTextures();

    ShaderState& GetState() { return m_State; }
    const ShaderState& GetState() const { return m_State; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    PassType GetPassType() const { return m_Kind; }
    int GetLightMode() const { return m_State.m_LightMode; }
    int GetRenderPath() const { return GetRenderPathFromLightMode(m_State.m_LightMode); }
    int GetRequiredOptions() const { return m_RequiredOptions; }
    ShaderTagMap& GetTags() { return m_Tags; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    // -1 when the tag is absent.
    int GetTag(int tagID) const;
    int GetGrabTextureName() const { return m_GrabTextureName; }
    void SetGrabTextureName(int name) { m_GrabTextureName = name; }
    PropertyNamesSet& GetPropertyNamesSet() { return m_PropertyNames; }
    const PropertyNamesSet& GetPropertyNamesSet() const { return m_PropertyNames; }

    // Through Release only; public for the allocator's delete.
    ~Pass() = default;

private:
    // Copies the current target into a temporary texture and binds it as a global texture.
    void ApplyGrabPass(ShaderPassContext& context);

    ShaderState m_State;
    std::string m_Name;
    PassType m_Kind;
    int m_RefCount = 1;
    int m_RequiredOptions = 0;
    ShaderTagMap m_Tags;
    int m_GrabTextureName = -1;
    PropertyNamesSet m_PropertyNames;
};
} // namespace Prismel
