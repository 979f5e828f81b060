/*
 * Draws a component's string by asking the shared text cache for a laid-out mesh, copying that
 * mesh with scale and anchor applied into one the component owns, and handing the copy to the
 * MeshRenderer on the same object. A setter stores a changed value and rebuilds at once through
 * ApplyToMesh; waking on an active object rebuilds too, after SetupMeshRenderer has supplied the
 * renderer's mesh and first material. Loading only fills and checks the fields, and the mesh is
 * not stored with them. The cached entry is shared, so the transform goes into the copy.
 */
#include "Runtime/TextRendering/TextMesh.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/StoredTextSettings.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <limits>

namespace TextRenderingPrivate
{
namespace
{
constexpr int kTextMeshHideFlags = 61;

// Runs when a component joins the game object, so a renderer added after the text still gets its
// mesh and material. The void pointer goes back to Object first, since a direct cast to TextMesh
// would skip any base-class pointer adjustment.
void TextMeshDidAddComponent(void* receiver, int, MessageData&)
{
    static_cast<TextMesh*>(static_cast<Object*>(receiver))->SetupMeshRenderer();
}

MeshRenderer* RendererOf(const Orvane::Component& component)
{
    Orvane::GameObject* go = component.GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    // The lookup is by MeshRenderer's exact class ID, which is what makes the unchecked downcast
    // valid; a null result passes through.
    return static_cast<MeshRenderer*>(go->QueryComponentExactTypeImplementation(MeshRenderer::kClassID));
}

bool IsActiveObject(const Orvane::Component& component)
{
    Orvane::GameObject* go = component.GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}

template<class T>
void SetAndApply(TextMesh& mesh, T& field, const T& value)
{
    // The field must be written before ApplyToMesh, which reads the members. A float NaN equals
    // nothing, so setting one rebuilds even when the field already holds NaN.
    if (field == value)
        return;
    field = value;
    mesh.ApplyToMesh();
}
} // namespace

TextMesh::TextMesh(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
TextMesh::~TextMesh() = default;

void TextMesh::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kDidAddComponent, &TextMeshDidAddComponent,
                                               Orvane::Component::kClassID);
}

void TextMesh::Reset()
{
    Super::Reset();
    m_OffsetZ = 0.0f;
    m_CharacterSize = 1.0f;
    m_Alignment = 0;
    m_Anchor = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
}

void TextMesh::MainThreadCleanup()
{
    if (Mesh* mesh = m_Mesh)
        DestroySingleObject(mesh);
    // With the id cleared, a later GetMesh makes a new mesh and does not look up the destroyed
    // one.
    m_Mesh = PPtr<Mesh>();
    Super::MainThreadCleanup();
}

void TextMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!IsActiveObject(*this))
        return;
    // The renderer gets its mesh and material first; ApplyToMesh then fills that same mesh.
    SetupMeshRenderer();
    ApplyToMesh();
}

Mesh* TextMesh::GetMesh()
{
    // The stored id resolves to null once the mesh is destroyed, so a lost mesh is replaced on the
    // next call.
    if (Mesh* mesh = m_Mesh)
        return mesh;
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (mesh != nullptr)
    {
        mesh->Reset();
        mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        mesh->SetHideFlags(kTextMeshHideFlags);
    }
    m_Mesh = mesh;
    return mesh;
}

Font* TextMesh::GetFont() const
{
    Font* font = m_Font;
    return font != nullptr ? font : GetBuiltinDefaultFont();
}

void TextMesh::ApplyToMesh()
{
    Mesh* mesh = GetMesh();
    Font* font = GetFont();
    // Without any font there is nothing to lay out with.
    if (mesh == nullptr || font == nullptr)
        return;
    // Wrap width 0, pixel snapping off and pixel scale 1 are fixed here, and m_CharacterSize and
    // m_OffsetZ are not passed. Changing those two reuses the cached layout and alters only the
    // matrix below.
    TextMeshGenerator* entry =
        TextMeshGenerator::Get(UTF16String(m_Text.c_str()), font, static_cast<TextRendering::TextAnchor>(m_Anchor),
                               static_cast<TextRendering::TextAlignment>(m_Alignment), 0.0f, m_TabSize, m_LineSpacing,
                               m_RichText, false, m_Color, 1.0f, m_FontSize, m_FontStyle);
    if (entry == nullptr || entry->GetMesh() == nullptr)
        return;
    const float w = entry->GetBounds().width, h = entry->GetBounds().height;
    // This rectangle makes GetTextOffset return the shift that puts the anchor point at the
    // origin: x is 0, -w/2 or -w by column, y is 0, h/2 or h by row. For w = 10, h = 4 and anchor
    // 4 the offset is (-5, 2); centred lines already run from -5 to 5, so the next step brings x
    // back to 0.
    Vector2f offset = entry->GetTextOffset(Rectf(0.0f, 0.0f, -w, 2.0f * h));
    // A centred layout's lines are centred on 0, a right-aligned one's end at 0.
    if (m_Alignment == 1)
        offset.x += w / 2.0f;
    else if (m_Alignment == 2)
        offset.x += w;
    const float k = font->GetPixelScale() * m_CharacterSize;
    Matrix4x4f matrix;
    // The x and y offsets are in layout units and need k; m_OffsetZ is a local distance already
    // and stays unscaled.
    matrix.SetTranslate(Vector3f(offset.x * k, offset.y * k, m_OffsetZ));
    Matrix4x4f scale;
    // Layout y runs down and local y runs up, hence the minus. With a bottom anchor, offset.y = h
    // puts the block's top at h * k and its bottom at 0.
    scale.SetScale(Vector3f(k, -k, k));
    matrix *= scale;
    AABB bounds;
    TransformAABB(entry->GetMesh()->GetLocalAABB(), matrix, bounds);
    // A stored character size or offset is any finite float; scaled, the layout can pass the float
    // range. Every position lies inside the box: a box within half the range leaves each
    // position's own rounding room, so no position is infinite.
    const auto inRange = [](const Vector3f& v)
    {
        constexpr float kLimit = std::numeric_limits<float>::max() / 2.0f;
        // A NaN fails these comparisons too, so it counts as out of range.
        return std::fabs(v.x) <= kLimit && std::fabs(v.y) <= kLimit && std::fabs(v.z) <= kLimit;
    };
    if (!inRange(bounds.GetMin()) || !inRange(bounds.GetMax()))
    {
        ErrorString(Format("TextMesh: the text does not fit in the float range at character size %g and offset %g; "
                           "its mesh is left empty",
                           m_CharacterSize, m_OffsetZ)
                        .c_str());
        // Without the clear, the renderer would go on drawing the previous text.
        mesh->Clear(false);
        mesh->SetBounds(AABB());
    }
    else
    {
        mesh->CopyTransformed(*entry->GetMesh(), matrix);
        mesh->SetBounds(bounds);
    }
    // Assigned again at each rebuild, because GetMesh may have just made a new mesh.
    if (MeshRenderer* renderer = RendererOf(*this))
        renderer->SetSharedMesh(PPtr<Mesh>(mesh));
}

void TextMesh::SetupMeshRenderer()
{
    if (!IsActiveObject(*this))
        return;
    MeshRenderer* renderer = RendererOf(*this);
    if (renderer == nullptr)
        return;
    renderer->SetSharedMesh(PPtr<Mesh>(GetMesh()));
    // Only an existing but empty first slot receives the font's material, so one that was assigned
    // stays. The count is tested first because there may be no slot 0 to ask for.
    if (renderer->GetMaterialCount() > 0 && renderer->GetMaterial(0).IsNull())
        if (Font* font = GetFont())
            renderer->SetMaterial(PPtr<Orvane::Material>(font->GetMaterial()), 0);
}

void TextMesh::ApplyToAllTextMeshes()
{
    dynamic_array<Object*> meshes;
    // The objects are gathered before the loop, since ApplyToMesh may create mesh objects while it
    // runs.
    Object::FindObjectsOfType(static_cast<ClassIDType>(kClassID), meshes, false);
    for (Object* object : meshes)
        static_cast<TextMesh*>(object)->ApplyToMesh();
}

void TextMesh::SetText(const std::string& text)
{
    SetAndApply(*this, m_Text, text);
}
void TextMesh::SetFont(PPtr<Font> font)
{
    SetAndApply(*this, m_Font, font);
}
void TextMesh::SetFontSize(int size)
{
    SetAndApply(*this, m_FontSize, size);
}
void TextMesh::SetFontStyle(int style)
{
    SetAndApply(*this, m_FontStyle, style);
}
void TextMesh::SetAlignment(short alignment)
{
    // SetAndApply deduces one type from both the field and the value, so the value is cast to the
    // field's type.
    SetAndApply(*this, m_Alignment, static_cast<int16_t>(alignment));
}
void TextMesh::SetOffsetZ(float offset)
{
    SetAndApply(*this, m_OffsetZ, offset);
}
void TextMesh::SetAnchor(short anchor)
{
    SetAndApply(*this, m_Anchor, static_cast<int16_t>(anchor));
}
void TextMesh::SetCharacterSize(float size)
{
    SetAndApply(*this, m_CharacterSize, size);
}
void TextMesh::SetLineSpacing(float spacing)
{
    SetAndApply(*this, m_LineSpacing, spacing);
}
void TextMesh::SetTabSize(float size)
{
    SetAndApply(*this, m_TabSize, size);
}
void TextMesh::SetRichText(bool richText)
{
    SetAndApply(*this, m_RichText, richText);
}
void TextMesh::SetColor(ColorRGBA32 color)
{
    if (color.r == m_Color.r && color.g == m_Color.g && color.b == m_Color.b && color.a == m_Color.a)
        return;
    m_Color = color;
    ApplyToMesh();
}

void TextMesh::CheckStoredValues()
{
    CheckStoredFloat(m_OffsetZ, 0.0f, "TextMesh", "m_OffsetZ");
    CheckStoredFloat(m_CharacterSize, 1.0f, "TextMesh", "m_CharacterSize");
    CheckStoredFloat(m_LineSpacing, 1.0f, "TextMesh", "m_LineSpacing");
    CheckStoredFloat(m_TabSize, 4.0f, "TextMesh", "m_TabSize");
    // The limits are the last values the layout code has cases for: anchor 8 is column 2 of row 2,
    // and alignment 2 is right-aligned.
    CheckStoredRange(m_Anchor, 8, "TextMesh", "m_Anchor");
    CheckStoredRange(m_Alignment, 2, "TextMesh", "m_Alignment");
}
} // namespace TextRenderingPrivate

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

namespace TextRenderingPrivate
{
template<class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    // Pads the stream after the single-byte bool so that m_Font starts on a boundary. Reading and
    // writing share this function, so moving a line changes the stored layout for both.
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Color, "m_Color");
    if constexpr (TransferFunction::IsReading())
        CheckStoredValues();
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(TextMesh)
ORVANE_IMPLEMENT_OBJECT(TextMesh, false)
} // namespace TextRenderingPrivate

void RegisterClass_TextMesh()
{
    using TextRenderingPrivate::TextMesh;
    RegisterInitializeClassCallback(TextMesh::kClassID, &TextMesh::RegisterClass, &TextMesh::InitializeClass, nullptr,
                                    &TextMesh::CleanupClass);
}
