/*
 * Carries script calls on a material over to the native material behind the wrapper. Constructors
 * create the native object and bind it; after that nearly every member starts at NativeRef, which
 * raises when the native object is gone. String overloads turn the name into an ID and call the ID
 * overload where there is one, and colour, vector, float and int properties share two native
 * paths, colour and float. The one piece of changing state held here is the channel bindings of
 * the last successful SetPass, shared by all materials.
 */
#include "scripting-api/Material.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/ComputeBuffer.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/ScriptFloat.h"
#include "scripting-api/Shader.h"
#include "scripting-api/Texture.h"

#include <cmath>
#include <optional>

namespace OrvaneEngine
{
static_assert(sizeof(Matrix4x4) == sizeof(Matrix4x4f), "script matrices are the engine's sixteen floats");

namespace
{
// The script layer's names behind color and mainTexture.
const std::string kMainColor = "_Color";
const std::string kMainTexture = "_MainTex";

// The bindings of the last pass a script set, kept for the immediate-mode draws after it.
std::optional<ChannelAssigns>& PassChannels()
{
    // One slot for all materials, empty until a SetPass succeeds.
    static std::optional<ChannelAssigns> s_Channels;
    return s_Channels;
}

Prismel::FastPropertyName Name(int nameID)
{
    return Shader::NameOf(nameID);
}

::Texture* NativeOrNull(Texture* texture)
{
    // A wrapper can outlive its native texture, so one whose texture is gone counts as null.
    // SetTexture then clears the property instead of raising.
    return texture != nullptr && ObjectRefBase::IsNativeObjectAlive(texture) ? &texture->NativeTexture() : nullptr;
}

Texture* WrapperOf(::Texture* native)
{
    if (native == nullptr)
        return nullptr;
    // The dynamic_cast gives null when the wrapper is of some class other than Texture, so callers
    // must expect null even for a native texture that exists.
    return dynamic_cast<Texture*>(static_cast<MonoObject*>(Scripting::ScriptingWrapperFor(native)));
}

// Native() already gives null for a destroyed material, so a null wrapper and a dead one look the
// same to the caller.
Orvane::Material* NativeOrNull(Material* material)
{
    return material != nullptr ? material->Native() : nullptr;
}
} // namespace

// ---- Creation ----

Material::Material(Shader* shader)
{
    if (shader == nullptr)
        ObjectRefBase::RaiseNullReference();
    Orvane::Material* native = Orvane::Material::CreateMaterial(shader->NativeShader(), 0);
    if (native == nullptr)
        ObjectRefBase::RaiseNullReference();
    // Binding comes last, once a native material exists. Each failure above raises while the
    // wrapper is still unbound.
    Bind(*native);
}

// The base is default-constructed, not copied, so the new wrapper starts unbound and gets a native
// material of its own instead of sharing the source's. NativeRef raises for a destroyed source
// before anything is created.
Material::Material(const Material& source) : Object()
{
    Orvane::Material& from = source.NativeRef();
    Orvane::Material* native = Orvane::Material::CreateMaterial(from, from.GetHideFlags());
    if (native == nullptr)
        ObjectRefBase::RaiseNullReference();
    Bind(*native);
}

Material::Material(const std::string& contents)
{
    Orvane::Material* native = Orvane::Material::CreateMaterialFromString(contents, 0);
    if (native == nullptr)
        ObjectRefBase::RaiseNullReference();
    // Of the constructors here only this one applies the property drawers itself, and it does so
    // before the material is bound to its wrapper.
    native->ApplyMaterialPropertyDrawers();
    Bind(*native);
}

ScriptRef<Material> Material::Create(const std::string& contents)
{
    return Scripting::New<Material>(contents);
}

void Material::Bind(Orvane::Material& native)
{
    Scripting::ConnectScriptingWrapperToObject(this, &native);
}

Material* Material::Of(Orvane::Material* native)
{
    if (native == nullptr)
        return nullptr;
    return dynamic_cast<Material*>(static_cast<MonoObject*>(Scripting::ScriptingWrapperFor(native)));
}

Orvane::Material& Material::NativeRef() const
{
    return static_cast<Orvane::Material&>(ObjectRefBase::NativeObjectOrRaise(this));
}

Orvane::Material* Material::Native() const
{
    // Returns what the cached pointer holds and never raises, so the caller has to test for null.
    // Members that cannot work without a native material use NativeRef instead.
    return static_cast<Orvane::Material*>(m_CachedPtr.load(std::memory_order_acquire));
}

// ---- Object ----

std::string Material::get_name() const
{
    return NativeRef().GetName();
}

void Material::set_name(const std::string& name) const
{
    NativeRef().SetName(name.c_str());
}

int Material::get_hideFlags() const
{
    return NativeRef().GetHideFlags();
}

void Material::set_hideFlags(int flags) const
{
    NativeRef().SetHideFlags(flags);
}

// ---- Shader, queue, tags and passes ----

Shader* Material::get_shader() const
{
    return Shader::Of(NativeRef().GetShader());
}

void Material::set_shader(Shader* shader) const
{
    Orvane::Material& native = NativeRef();
    // Unlike the constructor, this accepts a null or destroyed shader and hands the native
    // material null.
    native.SetShader(shader != nullptr && ObjectRefBase::IsNativeObjectAlive(shader) ? &shader->NativeShader()
                                                                                     : nullptr);
}

int Material::get_renderQueue() const
{
    // Reads the actual queue while the setter writes the custom one, so the value read need not be
    // the value last set.
    return NativeRef().GetActualRenderQueue();
}

void Material::set_renderQueue(int queue) const
{
    NativeRef().SetCustomRenderQueue(queue);
}

std::string Material::GetTag(const std::string& tag, bool searchFallbacks, const std::string& defaultValue) const
{
    // The native flag has the opposite sense, hence the negation: searchFallbacks true is passed
    // on as false.
    return NativeRef().GetTag(tag, !searchFallbacks, defaultValue);
}

void Material::SetOverrideTag(const std::string& tag, const std::string& value) const
{
    NativeRef().SetOverrideTag(tag, value);
}

int Material::get_passCount() const
{
    return NativeRef().GetPassCount();
}

bool Material::SetPass(int pass) const
{
    Orvane::Material& native = NativeRef();
    const int passes = native.GetPassCount();
    // With two passes, 0 and 1 are valid, while -1 and 2 log the error and return false. Nothing
    // has been changed by then, so the earlier pass and its bindings stay in force.
    if (pass < 0 || pass >= passes)
    {
        ErrorString(Format("Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.", pass,
                           native.GetName(), passes)
                        .c_str());
        return false;
    }
    // Tested before the current shader is switched, so a pass that should not render leaves that
    // shader alone.
    if (!CheckShouldRenderPass(pass, native))
        return false;
    ::Shader* shader = native.GetShader();
    ::Shader::SetScriptingCurrentShader(shader != nullptr ? shader : ::Shader::GetDefault());
    // The scripting current shader is already switched when this runs. A null result returns false
    // and leaves the stored bindings of the last successful pass in place.
    const ChannelAssigns* channels = native.SetPassSlow(pass, GetDefaultPassContext());
    if (channels == nullptr)
        return false;
    // Stores a copy, so later draws do not depend on how long the native pointer stays valid.
    PassChannels() = *channels;
    return true;
}

const ChannelAssigns* Material::GetPassChannels()
{
    // Points into the shared slot: the next successful SetPass of any material changes what it
    // shows, and ResetForTests ends its validity. Copy the value to keep it.
    return PassChannels() ? &*PassChannels() : nullptr;
}

// ---- Properties ----

Color Material::get_color() const
{
    return GetColor(kMainColor);
}

void Material::set_color(const Color& color) const
{
    SetColor(kMainColor, color);
}

Texture* Material::get_mainTexture() const
{
    return GetTexture(kMainTexture);
}

void Material::set_mainTexture(Texture* texture) const
{
    SetTexture(kMainTexture, texture);
}

Vector2 Material::get_mainTextureOffset() const
{
    return GetTextureOffset(kMainTexture);
}

void Material::set_mainTextureOffset(const Vector2& offset) const
{
    SetTextureOffset(kMainTexture, offset);
}

Vector2 Material::get_mainTextureScale() const
{
    return GetTextureScale(kMainTexture);
}

void Material::set_mainTextureScale(const Vector2& scale) const
{
    SetTextureScale(kMainTexture, scale);
}

void Material::SetColor(int nameID, const Color& color) const
{
    NativeRef().SetColor(Name(nameID), ToNative(color));
}

void Material::SetColor(const std::string& name, const Color& color) const
{
    SetColor(Shader::PropertyToID(name), color);
}

Color Material::GetColor(int nameID) const
{
    return ToScript(NativeRef().GetColor(Name(nameID)));
}

Color Material::GetColor(const std::string& name) const
{
    return GetColor(Shader::PropertyToID(name));
}

void Material::SetVector(int nameID, const Vector4& v) const
{
    // Vectors have no native path of their own. (1, 2, 3, 4) travels as the colour r 1, g 2, b 3,
    // a 4, and GetVector undoes the mapping in the same order, so a property may be set as one
    // kind and read as the other.
    SetColor(nameID, Color(v.x, v.y, v.z, v.w));
}

void Material::SetVector(const std::string& name, const Vector4& vector) const
{
    SetVector(Shader::PropertyToID(name), vector);
}

Vector4 Material::GetVector(int nameID) const
{
    const Color c = GetColor(nameID);
    return Vector4(c.r, c.g, c.b, c.a);
}

Vector4 Material::GetVector(const std::string& name) const
{
    return GetVector(Shader::PropertyToID(name));
}

void Material::SetFloat(int nameID, float value) const
{
    NativeRef().SetFloat(Name(nameID), value);
}

void Material::SetFloat(const std::string& name, float value) const
{
    SetFloat(Shader::PropertyToID(name), value);
}

float Material::GetFloat(int nameID) const
{
    return NativeRef().GetFloat(Name(nameID));
}

float Material::GetFloat(const std::string& name) const
{
    return GetFloat(Shader::PropertyToID(name));
}

void Material::SetInt(const std::string& name, int value) const
{
    SetInt(Shader::PropertyToID(name), value);
}

int Material::GetInt(int nameID) const
{
    // Ints live in float properties, so beyond 2^24 not every value survives: 16777217 is stored
    // as 16777216 and read back as that. A property set to -2.7 with SetFloat reads as -2.
    return SaturatingToInt(GetFloat(nameID));
}

int Material::GetInt(const std::string& name) const
{
    return GetInt(Shader::PropertyToID(name));
}

void Material::SetMatrix(int nameID, const Matrix4x4& matrix) const
{
    NativeRef().SetMatrix(Name(nameID), ToNative(matrix));
}

void Material::SetMatrix(const std::string& name, const Matrix4x4& matrix) const
{
    SetMatrix(Shader::PropertyToID(name), matrix);
}

Matrix4x4 Material::GetMatrix(int nameID) const
{
    return ToScript(NativeRef().GetMatrix(Name(nameID)));
}

Matrix4x4 Material::GetMatrix(const std::string& name) const
{
    return GetMatrix(Shader::PropertyToID(name));
}

void Material::SetTexture(int nameID, Texture* texture) const
{
    NativeRef().SetTexture(Name(nameID), NativeOrNull(texture));
}

void Material::SetTexture(const std::string& name, Texture* texture) const
{
    SetTexture(Shader::PropertyToID(name), texture);
}

void Material::SetBuffer(const std::string& name, ComputeBuffer* buffer) const
{
    // Only an ID is handed over, so the material gets no hold on the buffer itself.
    NativeRef().SetComputeBuffer(Name(Shader::PropertyToID(name)), ComputeBuffer::IDOf(buffer));
}

Texture* Material::GetTexture(int nameID) const
{
    return WrapperOf(NativeRef().GetTexture(Name(nameID)));
}

Texture* Material::GetTexture(const std::string& name) const
{
    return GetTexture(Shader::PropertyToID(name));
}

void Material::SetTextureOffset(const std::string& name, const Vector2& offset) const
{
    Orvane::Material& native = NativeRef();
    const Prismel::FastPropertyName id = Name(Shader::PropertyToID(name));
    // Scale and offset are one native value, scale in x and y, offset in z and w, and can only be
    // written together here. The scale is read first and written back: (2, 2, 0, 0) with the
    // offset (0.5, 0.25) becomes (2, 2, 0.5, 0.25).
    const Vector4f st = native.GetTextureScaleAndOffset(id);
    native.SetTextureScaleAndOffset(id, Vector2f(st.x, st.y), Vector2f(offset.x, offset.y));
}

void Material::SetTextureScale(const std::string& name, const Vector2& scale) const
{
    Orvane::Material& native = NativeRef();
    const Prismel::FastPropertyName id = Name(Shader::PropertyToID(name));
    const Vector4f st = native.GetTextureScaleAndOffset(id);
    // The mirror of SetTextureOffset: x and y are replaced, and the offset just read from z and w
    // is written back.
    native.SetTextureScaleAndOffset(id, Vector2f(scale.x, scale.y), Vector2f(st.z, st.w));
}

Vector2 Material::GetTextureOffset(const std::string& name) const
{
    const Vector4f st = NativeRef().GetTextureScaleAndOffset(Name(Shader::PropertyToID(name)));
    return Vector2(st.z, st.w);
}

Vector2 Material::GetTextureScale(const std::string& name) const
{
    const Vector4f st = NativeRef().GetTextureScaleAndOffset(Name(Shader::PropertyToID(name)));
    return Vector2(st.x, st.y);
}

bool Material::HasProperty(int nameID) const
{
    return NativeRef().HasProperty(Name(nameID));
}

bool Material::HasProperty(const std::string& name) const
{
    return HasProperty(Shader::PropertyToID(name));
}

void Material::CopyPropertiesFromMaterial(Material* source) const
{
    // The target is resolved first and raises when it is destroyed, whereas a missing source only
    // logs and leaves the target as it was.
    Orvane::Material& native = NativeRef();
    Orvane::Material* from = NativeOrNull(source);
    if (from == nullptr)
    {
        ErrorString("Trying to copy properties from null material.");
        return;
    }
    native.CopyPropertiesFromMaterial(*from);
}

void Material::Lerp(Material* start, Material* end, float t) const
{
    // All three materials are resolved before t is looked at, so a null or destroyed one raises
    // even when t is NaN. This is stricter than CopyPropertiesFromMaterial, which only logs a
    // missing source.
    Orvane::Material& native = NativeRef();
    if (start == nullptr || end == nullptr)
        ObjectRefBase::RaiseNullReference();
    Orvane::Material& from = start->NativeRef();
    Orvane::Material& to = end->NativeRef();
    // A NaN blend would write NaN into every colour the material draws with.
    if (std::isnan(t))
    {
        ErrorString("Material.Lerp: t is not a number; the material is left unchanged.");
        return;
    }
    // t goes on unclamped from here; the limit to 0..1 is applied in the blend. A float of 2 in
    // start and 4 in end gives 2.5 at t 0.25, and 4 at t 1.5.
    native.LerpProperties(from, to, t);
}

// ---- Keywords and global illumination ----

void Material::EnableKeyword(const std::string& keyword) const
{
    NativeRef().EnableKeyword(keyword);
}

void Material::DisableKeyword(const std::string& keyword) const
{
    NativeRef().DisableKeyword(keyword);
}

bool Material::IsKeywordEnabled(const std::string& keyword) const
{
    return NativeRef().IsKeywordEnabled(keyword.c_str());
}

std::vector<std::string> Material::get_shaderKeywords() const
{
    std::vector<std::string> names;
    // The names are filled into a fresh vector, so editing the result changes nothing until it is
    // given to set_shaderKeywords.
    NativeRef().GetShaderKeywordNames(names);
    return names;
}

void Material::set_shaderKeywords(const std::vector<std::string>& keywords) const
{
    NativeRef().SetShaderKeywordNames(keywords);
}

int Material::get_globalIlluminationFlags() const
{
    return static_cast<int>(NativeRef().GetGlobalIlluminationFlags());
}

void Material::set_globalIlluminationFlags(int flags) const
{
    // The cast wraps modulo 2^32, so -1 crosses as 4294967295. The getter's cast maps such a value
    // back to the same int.
    NativeRef().SetGlobalIlluminationFlags(static_cast<uint32_t>(flags));
}

void Material::Register()
{
    // The parent named here matches the C++ base class. CppType ties the script class to this
    // type, whose default constructor makes the unbound wrappers for existing native materials.
    EngineClassBuilder("OrvaneEngine", "Material").Parent(EngineClass("Object")).CppType<Material>();
}

void Material::ResetForTests()
{
    // Empties the shared slot, so GetPassChannels returns null again and one test's bindings do
    // not reach the next.
    PassChannels().reset();
}
} // namespace OrvaneEngine
