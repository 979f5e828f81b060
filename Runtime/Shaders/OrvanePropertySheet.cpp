/*
 * Copies property values between the saved maps and a runtime sheet in both directions, and merges
 * one set of saved maps into another. Saved values overwrite those of a runtime sheet where the
 * name exists there in the same kind; in the other direction, and between saved sets, values just
 * fill gaps and existing entries win. Running AddNewPrismelProps again with the same source
 * therefore adds nothing and returns false.
 */
#include "Runtime/Shaders/OrvanePropertySheet.h"

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

void OrvanePropertySheet::AssignDefinedPropertiesTo(ShaderPropertySheet& target) const
{
    // A name saved as a float that the target holds as a vector is skipped, and it stays in the
    // map.
    for (const auto& [name, value] : m_Floats)
        if (target.FindPropertyIndex(name, ShaderPropertySheet::kFloat) >= 0)
            target.SetFloat(name, value, false);
    for (const auto& [name, color] : m_Colors)
        if (target.FindPropertyIndex(name, ShaderPropertySheet::kVector) >= 0)
            target.SetVector(name, Vector4f(color.r, color.g, color.b, color.a), false);
    for (const auto& [name, texEnv] : m_TexEnvs)
        if (target.FindPropertyIndex(name, ShaderPropertySheet::kTexture) >= 0)
            target.SetTextureWithPlacement(name, texEnv.m_Texture, texEnv.m_Scale, texEnv.m_Offset);
}

bool OrvanePropertySheet::AddNewPrismelProps(const ShaderPropertySheet& source)
{
    // emplace keeps an entry that is already there and reports false in second, so added turns
    // true on the first real insertion.
    bool added = false;
    for (int i = source.GetTypeBegin(ShaderPropertySheet::kFloat); i < source.GetTypeEnd(ShaderPropertySheet::kFloat);
         ++i)
        added |= m_Floats.emplace(source.GetPropertyName(i), source.GetFloatValueInsRGBSpace(i)).second;
    for (int i = source.GetTypeBegin(ShaderPropertySheet::kVector); i < source.GetTypeEnd(ShaderPropertySheet::kVector);
         ++i)
    {
        // The "_ST", "_TexelSize" and "_HDR" companions belong to their texture, not to the
        // saved colours.
        if ((source.GetPropertyFlags(i) & ShaderPropertySheet::kTextureAuxFlag) != 0)
            continue;
        const Vector4f v = source.GetVectorValueInsRGBSpace(i);
        added |= m_Colors.emplace(source.GetPropertyName(i), ColorRGBAf(v.x, v.y, v.z, v.w)).second;
    }
    for (int i = source.GetTypeBegin(ShaderPropertySheet::kTexture);
         i < source.GetTypeEnd(ShaderPropertySheet::kTexture); ++i)
    {
        const Prismel::FastPropertyName name = source.GetPropertyName(i);
        if (m_TexEnvs.count(name) != 0)
            continue;
        const ShaderPropertySheet::TextureProperty& property = source.GetTextureProperty(source.GetPropertyOffset(i));
        const Vector4f st = source.GetTextureScaleAndOffsetValue(property.scaleOffsetValue);
        // The new entry takes the placement but not the sheet's texture, so m_Texture keeps its
        // default. A packed value of (2, 3, 0.5, 0) gives scale (2, 3) and offset (0.5, 0).
        OrvaneTexEnv texEnv;
        texEnv.m_Scale = Vector2f(st.x, st.y);
        texEnv.m_Offset = Vector2f(st.z, st.w);
        m_TexEnvs.emplace(name, texEnv);
        added = true;
    }
    return added;
}

void OrvanePropertySheet::AddNewSerializedProps(const OrvanePropertySheet& other)
{
    // Range insert skips keys already present, so over several merges the earliest source of a
    // name wins.
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
}

INSTANTIATE_TEMPLATE_TRANSFER(OrvanePropertySheet)
