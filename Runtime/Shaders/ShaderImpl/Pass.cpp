/*
 * Builds passes from the parse tree, decides whether they can run here and applies them by kind. A
 * pass gets its state, tags and programs first; SetupPassOptions then turns the tags into the
 * light mode that the render path is read from. On apply, a normal pass hands over to its
 * ShaderState, while a grab pass copies the screen into a pooled texture and publishes it as a
 * global property. The grab textures sit in one file-wide state shared by all passes, so it must
 * be emptied through ReleaseGrabTextures or, once the pool itself was emptied,
 * DidClearAllTempRenderTextures.
 */
#include "Runtime/Shaders/ShaderImpl/Pass.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/SubProgram.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderParserContext.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MurmurHash2.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <vector>

namespace Prismel
{
// Indexed by ShaderPassType: SetupPassOptions stores the index of the matching name as the light
// mode, so the order here must follow the enum. "FORWARDADD" sits at index 5, which is
// kPassForwardAdd.
const char* const kPassLightModeTypeNames[kShaderPassTypeCount] = {
    "ALWAYS",      "VERTEX",       "VERTEXLM",     "VERTEXLMRGBM",    "FORWARDBASE", "FORWARDADD",
    "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR", "DEFERRED",    "META"};

// The result 5 lies one past the kRenderPathCount slots of IntShader, so it must be checked before
// it serves as an index there. Shadow caster, meta and "ALWAYS" passes all end up with it.
int GetRenderPathFromLightMode(int lightMode)
{
    switch (lightMode)
    {
    case kPassVertex:
        return 0;
    case kPassVertexLM:
    case kPassVertexLMRGBM:
        return 1;
    case kPassForwardBase:
    case kPassForwardAdd:
        return 2;
    case kPassPrePassBase:
    case kPassPrePassFinal:
        return 3;
    case kPassDeferred:
        return 4;
    default:
        return 5;
    }
}

Pass::Pass(PassType kind) : m_Kind(kind) {}

// The count starts at 1 for the creator and is a plain int, so Retain and Release must not race on
// two threads. A caller may not touch the pass after giving up its own reference.
void Pass::Release()
{
    if (--m_RefCount == 0)
    {
        Pass* self = this;
        ORVANE_DELETE(self, kMemShader);
    }
}

int Pass::GetTag(int tagID) const
{
    auto it = m_Tags.find(tagID);
    return it == m_Tags.end() ? -1 : it->second;
}

// ---- Options and support ----

void Pass::SetupPassOptions()
{
    // A pass without the tag keeps this value and so belongs to no render path.
    int lightMode = kPassAlways;
    const int lightModeValue = GetTag(shadertag::kLightMode);
    if (lightModeValue != -1)
    {
        // The tag's value is itself an id in the tag registry; its text is needed for the
        // comparison without regard to case.
        const char* text = shadertag::GetShaderTagName(lightModeValue);
        int found = -1;
        for (int i = 0; i < kShaderPassTypeCount && found < 0; ++i)
            if (StrICmp(text, kPassLightModeTypeNames[i]) == 0)
                found = i;
        if (found < 0)
            ErrorString((std::string("Invalid lightMode: ") + text).c_str());
        else
            lightMode = found;
    }
    m_State.m_LightMode = lightMode;

    // Reset first, so that a repeated call after a tag change does not keep an old option.
    m_RequiredOptions = 0;
    const int optionsValue = GetTag(shadertag::kRequireOptions);
    if (optionsValue != -1)
    {
        // The search below is for a substring in an upper-case copy, so "SoftVegetation" matches
        // alone or inside a longer list of options.
        std::string text = shadertag::GetShaderTagName(optionsValue);
        for (char& c : text)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        if (text.find("SOFTVEGETATION") != std::string::npos)
            m_RequiredOptions = kRequireSoftVegetation;
    }
}

bool Pass::IsPassSupported() const
{
    // A use-pass is a placeholder for passes of another shader and has nothing to draw with.
    if (m_Kind == kPassUse)
        return false;
    if (m_Kind == kPassGrab)
    {
        // The grab texture takes the size of the target or camera rectangle, for example 1366 by
        // 768, so the device needs render textures whose sides are not powers of two.
        const GraphicsCaps& caps = GetGraphicsCaps();
        return caps.hasRenderToTexture && caps.npotRT > 0;
    }
    // Both stages are required, even if the state alone would be supported. The warnings name the
    // shader parsed last, since the pass does not know its own shader.
    if (!m_State.m_Programs[kShaderVertex])
    {
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - Pass '%s' has no vertex shader\n", g_LastParsedShaderName.c_str(),
                       m_Name.c_str());
        return false;
    }
    if (!m_State.m_Programs[kShaderFragment])
    {
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - Pass '%s' has no fragment shader\n", g_LastParsedShaderName.c_str(),
                       m_Name.c_str());
        return false;
    }
    return m_State.IsShaderStateSupported();
}

// ---- Drawing ----

const ChannelAssigns* Pass::ApplyPass(uint32_t stateKey, const ShaderPropertySheet* localProperties,
                                      ShaderPassContext& context, Shader* shader, int)
{
    // The returned channel bindings come from the state; the grab and use-pass kinds have none, so
    // callers must expect null.
    if (m_Kind == kPassNormal)
        return m_State.ApplyShaderState(stateKey, localProperties, context, shader, this);
    if (m_Kind == kPassGrab)
        ApplyGrabPass(context);
    return nullptr;
}

// ---- Grab passes ----

namespace
{
// The grabs of the current camera's frame: the unnamed one and one per texture name.
// References, not pointers: a texture destroyed behind the pool's back reads as missing.
struct GrabState
{
    PPtr<RenderTexture> unnamed;
    // Keyed by the property name index, the same number as m_GrabTextureName. An entry may hold a
    // null texture, which the search in ApplyGrabPass passes over.
    std::vector<std::pair<int, PPtr<RenderTexture>>> named;
};
GrabState s_GrabState;

void ReleaseGrabTexture(RenderTexture* texture)
{
    // The pool may already be gone, for example late in shutdown; then there is nobody to hand the
    // texture to.
    if (texture != nullptr)
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTempBuffer(texture);
}

// Decided by the camera when its render was set up.
bool CameraRendersInHDR(const Camera& camera)
{
    return camera.GetUsingHDR();
}

RenderTexture* TakeGrabTexture(const Camera& camera, int width, int height)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return nullptr;
    // An HDR camera gets an HDR copy, as the default format could cut off its bright values.
    const RenderTextureFormat format = CameraRendersInHDR(camera) ? kRTFormatDefaultHDR : kRTFormatDefault;
    RenderTexture* texture = pool->GetTempBuffer(width, height, kDepthFormat24, format, 0, kRTReadWriteDefault, 1);
    if (texture != nullptr)
        texture->SetName("GrabPass Temp");
    return texture;
}

void GrabInto(RenderTexture& texture, const Camera& camera)
{
    // The rectangle follows the camera and not the whole target, and is shifted by the device's
    // viewport offset before the copy.
    RectInt rect = RectfToRectInt(camera.GetCameraRect(false));
    if (IsGfxDevice())
        ApplyViewportOffsetIfNeeded(GetGfxDevice(), rect);
    texture.GrabPixels(rect.x, rect.y, rect.width, rect.height);
    texture.CorrectVerticalTexelSize(true);
}
} // namespace

void Pass::ApplyGrabPass(ShaderPassContext& context)
{
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return;
    int width, height;
    // A bound render texture decides the size; without one the camera's rectangle is rounded to
    // the nearest pixel, so a width of 1279.6 gives 1280 where a bare cast would give 1279.
    if (const RenderTexture* active = RenderTexture::GetActive())
    {
        width = active->GetWidth();
        height = active->GetHeight();
    }
    else
    {
        const Rectf rect = camera->GetCameraRect(false);
        width = static_cast<int>(rect.width + 0.5f);
        height = static_cast<int>(rect.height + 0.5f);
    }

    RenderTexture* texture = nullptr;
    if (m_GrabTextureName == -1)
    {
        // Every unnamed grab copies again; the previous copy goes back first.
        ReleaseGrabTexture(s_GrabState.unnamed);
        s_GrabState.unnamed = nullptr;
        texture = TakeGrabTexture(*camera, width, height);
        s_GrabState.unnamed = texture;
        if (texture != nullptr)
            GrabInto(*texture, *camera);
    }
    else
    {
        // A named grab copies once per camera frame: later passes see the first copy.
        for (const auto& entry : s_GrabState.named)
            if (RenderTexture* existing = entry.second; entry.first == m_GrabTextureName && existing != nullptr)
            {
                texture = existing;
                break;
            }
        if (texture == nullptr)
        {
            // Reached for a new name and also when the earlier texture was destroyed. The new
            // entry is appended and the dead one stays until the list is cleared. A failed take is
            // stored as null, so the next pass of that name tries again.
            texture = TakeGrabTexture(*camera, width, height);
            s_GrabState.named.emplace_back(m_GrabTextureName, texture);
            if (texture != nullptr)
                GrabInto(*texture, *camera);
        }
    }
    // Without a texture the global property is left as it was.
    if (texture == nullptr)
        return;
    texture->SetFilterMode(kTexFilterBilinear);
    // Unnamed grabs are published as "_GrabTexture"; a named one replaces the index and so sets
    // its own property instead.
    FastPropertyName name("_GrabTexture");
    if (m_GrabTextureName != -1)
        name.index = m_GrabTextureName;
    texture->SetGlobalProperty(name, context.properties);
}

void Pass::DidClearAllTempRenderTextures()
{
    s_GrabState.unnamed = nullptr;
    s_GrabState.named.clear();
}

void Pass::ReleaseGrabTextures()
{
    ReleaseGrabTexture(s_GrabState.unnamed);
    s_GrabState.unnamed = nullptr;
    for (const auto& entry : s_GrabState.named)
        ReleaseGrabTexture(entry.second);
    // Named grabs are reused as long as they are listed, so without this the next camera would see
    // the picture of the previous one.
    s_GrabState.named.clear();
}

// The hashed bytes are the pass's address, the full requested keyword set and then the values of
// each stage's matching variant. Because the requested keywords are included, two sets that lead
// to the same variants still hash differently. The hash has 32 bits, so equal hashes do not prove
// equal values.
uint32_t Pass::ComputePassValuesHash(const ShaderKeywordSet& keywords, const ShaderPropertySheet* localProperties,
                                     const ShaderPropertySheet* globalProperties, const Shader* shader)
{
    // Reused: hashing runs per material change on the main thread only.
    static std::vector<unsigned char> s_Buffer;
    // Clearing keeps the vector's capacity, which spares an allocation on later calls.
    s_Buffer.clear();
    const Pass* self = this;
    s_Buffer.resize(sizeof(self) + sizeof(ShaderKeywordSet));
    std::memcpy(s_Buffer.data(), &self, sizeof(self));
    std::memcpy(s_Buffer.data() + sizeof(self), keywords.m_Bits, sizeof(ShaderKeywordSet));
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        Program* program = m_State.m_Programs[stage];
        if (!program)
            continue;
        ShaderKeywordSet used;
        ShaderSnippetResult result = kShaderSnippetOk;
        // This can compile a variant on its first use, so hashing is not free of side effects.
        SubProgram* subProgram = program->GetMatchingSubProgram(shader, this, keywords, used, result);
        if (subProgram)
            subProgram->GetParams().PrepareValues(localProperties, globalProperties, s_Buffer);
    }
    return MurmurHash2A(s_Buffer.data(), s_Buffer.size(), 0x9747B28C);
}

// ---- Building from the parse tree ----

Pass* Pass::CreateFromParsedPass(const ParserPass& parsed, ShaderErrors&, const Shader* shader)
{
    // Deferred passes enter only where the device offers the deferred shading path (no device of
    // the player does; tests force it on). (Ids are looked up each time: the registry may be
    // rebuilt.)
    auto lightModeTag = parsed.state.tags.find(shadertag::kLightMode);
    // The caller gets null instead of a pass and must leave it out of the sub-shader.
    if (!GetGraphicsCaps().renderingPath3Available && lightModeTag != parsed.state.tags.end() &&
        lightModeTag->second == shadertag::GetShaderTagID("Deferred"))
        return nullptr;

    Pass* pass = ORVANE_NEW(Pass, kMemShader)(kPassNormal);
    pass->m_State.FromParsedShaderState(parsed.state, &pass->m_PropertyNames);
    for (const auto& tag : parsed.state.tags)
        pass->m_Tags.insert(tag);
    // Fixed-function lighting without an explicit light mode counts as vertex-lit. This has to
    // happen before SetupPassOptions reads the tags, or the pass would be taken for "ALWAYS".
    if (parsed.state.lighting && pass->m_Tags.find(shadertag::kLightMode) == pass->m_Tags.end())
        pass->m_Tags[shadertag::kLightMode] = shadertag::kVertex;
    pass->m_Name = parsed.state.name;
    // Bounded by both limits, so neither the parser's slots nor the runtime's stages are overrun
    // if the two counts differ.
    for (int type = 0; type < kShaderTypeCount && type < kParserProgramSlots; ++type)
    {
        const ParserProgram* parsedProgram = parsed.programs[type].get();
        if (!parsedProgram)
            continue;
        Program* program = Program::CreateFromParsedProgram(*parsedProgram, static_cast<ShaderType>(type),
                                                            parsed.state.gpuProgramID, &pass->m_PropertyNames, shader);
        pass->m_State.SetProgram(static_cast<ShaderType>(type), program, shader);
        // Drops the creation reference; from here the program lives through the state that was
        // just given it.
        program->Release(kMemShader);
    }
    // Comes after all stages are set. A pass left without a vertex or fragment program after this
    // fails IsPassSupported.
    pass->m_State.RemoveUnsupportedPrograms(shader);
    return pass;
}

Pass* Pass::CreateFromParsedPass(const ParserGrabPass& parsed)
{
    Pass* pass = ORVANE_NEW(Pass, kMemShader)(kPassGrab);
    pass->m_Name = parsed.name;
    for (const auto& tag : parsed.tags)
        pass->m_Tags.insert(tag);
    // An empty name leaves m_GrabTextureName at -1, which ApplyGrabPass treats as an unnamed grab
    // that copies each time.
    if (!parsed.textureName.empty())
        pass->m_GrabTextureName = FastPropertyName(parsed.textureName.c_str()).index;
    return pass;
}
} // namespace Prismel
