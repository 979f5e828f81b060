/*
 * Keeps a billboard's size, outline and image rectangles in a reference-counted record that is
 * edited copy-on-write. Readers go through GetData, while writers go through GetWritableData,
 * which first makes the asset the sole holder of its record. A holder that called AcquireData
 * therefore keeps the values it took, whatever is set on the asset later. Setters that change a
 * size, and the end of loading, message the linked users; cleanup messages them once more before
 * the record is let go.
 */
#include "Runtime/Graphics/Billboard/BillboardAsset.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Billboard/SharedBillboardData.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>

ORVANE_IMPLEMENT_OBJECT(BillboardAsset, false)

BillboardAsset::BillboardAsset(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Data(SharedBillboardData::Create())
{
    // The qualified call names this class's version, since virtual dispatch cannot reach a derived
    // override during construction.
    BillboardAsset::Reset();
}

BillboardAsset::~BillboardAsset()
{
    // MainThreadCleanup leaves the pointer null, so the reference is released here only if that
    // step did not run.
    m_Users.clear();
    if (m_Data != nullptr)
        m_Data->Release();
}

void BillboardAsset::Reset()
{
    Super::Reset();
    // Clearing goes through the writable record, so a draw holding the old one keeps its geometry.
    // The material stays as it was and no user is messaged.
    SharedBillboardData& data = GetWritableData();
    data.width = data.height = data.bottom = 0.0f;
    data.imageTexCoords.clear();
    data.vertices.clear();
    data.indices.clear();
}

void BillboardAsset::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const SharedBillboardData& data = GetData();
    // An outline without indices counts as empty, not broken, and logs no error.
    if (!data.IsDrawable() && !data.indices.empty())
        ErrorStringObject((std::string("Billboard asset '") + GetName() +
                           "' has an outline index past its vertices; it draws nothing.")
                              .c_str(),
                          GetInstanceID());
    if (data.imageTexCoords.size() > size_t(SharedBillboardData::kMaxImages))
        WarningString((std::string("Billboard asset '") + GetName() + "' has " +
                       std::to_string(data.imageTexCoords.size()) + " images; only the first 16 are drawn.")
                          .c_str());
    // Transfer fills the record without telling anyone, so users learn of loaded bounds here.
    NotifyObjectUsers(kDidModifyBillboardBounds);
}

void BillboardAsset::MainThreadCleanup()
{
    // Users are told while the record still exists, so a handler can still read the asset.
    NotifyObjectUsers(kDidDeleteBillboard);
    m_Users.clear();
    if (m_Data != nullptr)
        m_Data->Release();
    m_Data = nullptr;
    Super::MainThreadCleanup();
}

// ---- The shared record ----

SharedBillboardData& BillboardAsset::GetWritableData()
{
    UnshareData();
    return *m_Data;
}

// The caller owns the added reference and must release it. While it is held, the next write to the
// asset clones the record.
SharedBillboardData* BillboardAsset::AcquireData() const
{
    m_Data->AddRef();
    return m_Data;
}

void BillboardAsset::UnshareData()
{
    if (m_Data == nullptr)
    {
        m_Data = SharedBillboardData::Create();
        return;
    }
    if (m_Data->GetRefCount() == 1)
        return;
    // The clone is taken before the release, because giving up this reference first could leave
    // nothing keeping the source alive.
    SharedBillboardData* copy = m_Data->Clone();
    m_Data->Release();
    m_Data = copy;
}

float BillboardAsset::GetWidth() const
{
    return GetData().width;
}

float BillboardAsset::GetHeight() const
{
    return GetData().height;
}

float BillboardAsset::GetBottom() const
{
    return GetData().bottom;
}

int BillboardAsset::GetNumImages() const
{
    return static_cast<int>(GetData().imageTexCoords.size());
}

int BillboardAsset::GetNumVertices() const
{
    return static_cast<int>(GetData().vertices.size());
}

int BillboardAsset::GetNumIndices() const
{
    return static_cast<int>(GetData().indices.size());
}

namespace
{
void SetBillboardValue(BillboardAsset& asset, float SharedBillboardData::*field, float value)
{
    // Comparing through the read path means an equal value neither clones a shared record nor
    // sends a message.
    if (asset.GetData().*field == value)
        return;
    asset.GetWritableData().*field = value;
    asset.NotifyObjectUsers(kDidModifyBillboardBounds);
}
} // namespace

void BillboardAsset::SetWidth(float width)
{
    SetBillboardValue(*this, &SharedBillboardData::width, width);
}

void BillboardAsset::SetHeight(float height)
{
    SetBillboardValue(*this, &SharedBillboardData::height, height);
}

void BillboardAsset::SetBottom(float bottom)
{
    SetBillboardValue(*this, &SharedBillboardData::bottom, bottom);
}

AABB BillboardAsset::GetBounds() const
{
    const SharedBillboardData& data = GetData();
    // Centre and half sizes: width 2, height 4 and bottom -1 give centre y = -1 + 2 = 1 and half
    // sizes (1, 2, 1), so y runs from -1 to 3. Width also serves as depth, which leaves room for
    // the card to turn about the vertical axis.
    return AABB(Vector3f(0.0f, data.bottom + data.height * 0.5f, 0.0f),
                Vector3f(data.width * 0.5f, data.height * 0.5f, data.width * 0.5f));
}

void BillboardAsset::NotifyObjectUsers(const MessageIdentifier& message)
{
    MessageData data;
    data.SetObject(this, kClassID);
    // The successor is taken first: a user may unlink itself while it is told.
    ListNode<Object>* node = m_Users.begin();
    while (node != m_Users.end())
    {
        ListNode<Object>* next = node->GetNext();
        if (Object* user = node->GetData())
            Orvane::SendMessageDirect(*user, message, data);
        node = next;
    }
}

// ---- Serialised form ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void BillboardAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Reading overwrites the fields and so needs an unshared record; other transfers use the
    // current one without a copy.
    SharedBillboardData& data = TransferFunction::IsReading() ? GetWritableData() : *m_Data;
    transfer.Transfer(data.width, "width");
    transfer.Transfer(data.bottom, "bottom");
    transfer.Transfer(data.height, "height");
    transfer.Transfer(data.imageTexCoords, "imageTexCoords");
    if (transfer.IsOldVersion(1))
    {
        // Version 1 kept the rotation apart: a rotated image now has negative z and w.
        dynamic_array<uint8_t> rotated;
        transfer.Transfer(rotated, "rotated");
        // The shorter length bounds the loop, so surplus flags are ignored and images without a
        // flag stay unrotated. A flagged image with z 0.25 and w 0.5 becomes -0.25 and -0.5.
        const size_t count = std::min(rotated.size(), data.imageTexCoords.size());
        for (size_t i = 0; i < count; ++i)
            if (rotated[i] != 0)
            {
                data.imageTexCoords[i].z = -data.imageTexCoords[i].z;
                data.imageTexCoords[i].w = -data.imageTexCoords[i].w;
            }
    }
    transfer.Transfer(data.vertices, "vertices");
    transfer.Transfer(data.indices, "indices");
    transfer.Align();
    transfer.Transfer(m_Material, "material");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(BillboardAsset)

void RegisterClass_BillboardAsset()
{
    RegisterInitializeClassCallback(BillboardAsset::kClassID, &BillboardAsset::RegisterClass, nullptr, nullptr,
                                    nullptr);
}
