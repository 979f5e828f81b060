#include "Runtime/Graphics/RectTransform.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/AllowNameConversions.h"

#include <algorithm>
#include <cmath>

namespace UI
{
ORVANE_IMPLEMENT_OBJECT(RectTransform, true)

namespace
{
void OnTransformChangedCallback(void* receiver, int, MessageData& data)
{
    static_cast<RectTransform*>(receiver)->OnTransformChanged(data.GetInt());
}

bool IsRectTransform(const Transform* transform)
{
    return transform != nullptr && transform->IsDerivedFrom(kClassRectTransform);
}

void SendDimensionsChanged(Transform& transform)
{
    MessageData data;
    if (Orvane::GameObject* go = transform.GetGameObjectPtr())
        go->SendMessageAny(kOnRectTransformDimensionsChange, data);
}
} // namespace

void RectTransform::InitializeClass()
{
    RegisterAllowNameConversion("RectTransform", "m_Position", "m_AnchoredPosition");
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &OnTransformChangedCallback,
                                               MessageIdentifier::kInt);
}

RectTransform::RectTransform(MemLabelIdentifier label, ObjectCreationMode mode)
    : Transform(label, mode), m_CachedRect(0, 0, 0, 0), m_AnchorMin(0.5f, 0.5f), m_AnchorMax(0.5f, 0.5f),
      m_AnchoredPosition(0.0f, 0.0f), m_SizeDelta(100.0f, 100.0f), m_Pivot(0.5f, 0.5f)
{
    m_HandlesTransformChanged = true;
}

void RectTransform::Reset()
{
    Transform::Reset();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
}

void RectTransform::SmartReset()
{
    // Sizing to a sprite needs the sprite renderer's sprite; without a sprite renderer on
    // the game object nothing happens.
    Orvane::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || go->QueryComponentExactTypeImplementation(kClassSpriteRenderer) == nullptr)
        return;
    SetSizeDelta(Vector2f(1.0f, 1.0f));
}

void RectTransform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Transform::AwakeFromLoad(mode);
    DirtyRect();
    SendReapplyDrivenProperties();
}

void RectTransform::SupportedMessagesDidChange(int)
{
    m_HandlesTransformChanged = true;
}

void RectTransform::Deactivate(Orvane::DeactivateOperation operation)
{
    if (operation == Orvane::kComponentRemovedDeactivate)
    {
        MessageData data;
        BroadcastMessageAny(kOnRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

void RectTransform::SendReapplyDrivenProperties()
{
    if (!IsManagerContextAvailable(ManagerContext::kScriptingManager))
        return;
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(this);
    // A managed exception from the call is discarded; a missing method is tolerated.
    Scripting::CallStaticMethodWithObject("RectTransform", "SendReapplyDrivenProperties", wrapper);
}

// ---- Layout values ----

bool RectTransform::CompareIgnoreLeastSignificantBits(const Vector2f& a, const Vector2f& b)
{
    for (int i = 0; i < 2; ++i)
    {
        const float tolerance = std::max(0.00008f, 0.000001f * std::max(std::fabs(a[i]), std::fabs(b[i])));
        if (!(std::fabs(a[i] - b[i]) < tolerance))
            return false;
    }
    return true;
}

#define ORVANE_RECT_SETTER(NAME, FIELD)                                                                                \
    void RectTransform::NAME(const Vector2f& value)                                                                    \
    {                                                                                                                  \
        if (CompareIgnoreLeastSignificantBits(FIELD, value))                                                           \
            return;                                                                                                    \
        FIELD = value;                                                                                                 \
        DirtyRect();                                                                                                   \
    }
ORVANE_RECT_SETTER(SetAnchorMin, m_AnchorMin)
ORVANE_RECT_SETTER(SetAnchorMax, m_AnchorMax)
ORVANE_RECT_SETTER(SetAnchoredPosition, m_AnchoredPosition)
ORVANE_RECT_SETTER(SetSizeDelta, m_SizeDelta)
ORVANE_RECT_SETTER(SetPivot, m_Pivot)
#undef ORVANE_RECT_SETTER

// ---- Rectangle ----

Rectf RectTransform::GetRect()
{
    if (m_CachedRect.x == 0.0f && m_CachedRect.y == 0.0f && m_CachedRect.width == 0.0f && m_CachedRect.height == 0.0f)
        UpdateCachedRect();
    return m_CachedRect;
}

Rectf RectTransform::CalculateRectInParentSpace()
{
    Rectf parentRect(0, 0, 0, 0);
    if (IsRectTransform(GetParent()))
        parentRect = static_cast<RectTransform*>(GetParent())->GetRect();
    const float minX = parentRect.x + parentRect.width * m_AnchorMin.x;
    const float maxX = parentRect.x + parentRect.width * m_AnchorMax.x;
    const float minY = parentRect.y + parentRect.height * m_AnchorMin.y;
    const float maxY = parentRect.y + parentRect.height * m_AnchorMax.y;
    const float width = (maxX - minX) + m_SizeDelta.x;
    const float height = (maxY - minY) + m_SizeDelta.y;
    const float x = minX + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x;
    const float y = minY + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y;
    return Rectf(x, y, width, height);
}

Vector3f RectTransform::CalculateLocalPosition()
{
    const Rectf r = CalculateRectInParentSpace();
    return Vector3f(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y, m_LocalPosition.z);
}

int RectTransform::UpdateCachedRect()
{
    const Rectf r = CalculateRectInParentSpace();
    const Vector3f local(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y, m_LocalPosition.z);
    int result = 0;
    if (local.x != m_LocalPosition.x || local.y != m_LocalPosition.y || local.z != m_LocalPosition.z)
    {
        m_LocalPosition = local;
        OrPendingChangeMask(kPositionChanged);
        SendTransformChanged(kDerivedChange | kPositionChanged);
        result |= 1;
    }
    const Rectf own(r.x - local.x, r.y - local.y, r.width, r.height);
    if (own != m_CachedRect)
    {
        m_CachedRect = own;
        result |= 2;
    }
    return result;
}

void RectTransform::DirtyRect()
{
    if ((UpdateCachedRect() & 2) == 0)
        return;
    DirtyRectRecurse(*this);
    SendDimensionsChanged(*this);
}

void RectTransform::DirtyRectRecurse(Transform& transform)
{
    const int count = transform.GetChildrenCount();
    for (int i = 0; i < count; ++i)
    {
        Transform& child = transform.GetChild(i);
        if (!IsRectTransform(&child))
            continue;
        if ((static_cast<RectTransform&>(child).UpdateCachedRect() & 2) == 0)
            continue;
        DirtyRectRecurse(child);
        SendDimensionsChanged(child);
    }
}

void RectTransform::OnTransformChanged(int mask)
{
    if ((mask & kParentingChanged) != 0)
    {
        DirtyRect();
        return;
    }
    if ((mask & (kPositionChanged | kDerivedChange | kSiblingOrderChanged)) != kPositionChanged)
        return;
    const Rectf r = CalculateRectInParentSpace();
    const Vector2f pivotPoint(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y);
    SetAnchoredPosition(m_AnchoredPosition + (Vector2f(m_LocalPosition.x, m_LocalPosition.y) - pivotPoint));
}

void RectTransform::GetWorldSpace(Vector3f& position, Rectf& rect)
{
    rect = GetRect();
    position = GetPosition();
}

void RectTransform::SetWorldSpace(Vector3f& position, Rectf& rect)
{
    UpdateCachedRect();
    m_SizeDelta.x += rect.width - m_CachedRect.width;
    m_SizeDelta.y += rect.height - m_CachedRect.height;
    UpdateCachedRect();
    const Vector3f d = position - GetPosition();
    const Matrix4x4f m = GetParent() != nullptr ? GetParent()->GetWorldToLocalMatrix() : GetWorldToLocalMatrix();
    m_AnchoredPosition.x += m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
    m_AnchoredPosition.y += m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
    DirtyRect();
}
} // namespace UI

void RegisterClass_RectTransform()
{
    RegisterInitializeClassCallback(UI::RectTransform::kClassID, &UI::RectTransform::RegisterClass,
                                    &UI::RectTransform::InitializeClass, nullptr, &UI::RectTransform::CleanupClass);
}

// ---- Serialisation ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

namespace UI
{
template<class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin");
    transfer.Transfer(m_AnchorMax, "m_AnchorMax");
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
    transfer.Transfer(m_SizeDelta, "m_SizeDelta");
    transfer.Transfer(m_Pivot, "m_Pivot");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(RectTransform)
} // namespace UI
