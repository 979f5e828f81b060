#pragma once
// BillboardAsset: a flat cut-out that always turns to the camera: its size, its outline as a
// small 2D triangle mesh, the atlas rectangles of its pre-rendered images and the material. Its
// geometry lives in a shared record that draw jobs hold on to; every writer copies it first
// when it is shared. The renderers that show the asset are its users and hear of its changes.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/LinkedList.h"

class SharedBillboardData;
struct MessageIdentifier;
namespace Orvane
{
class Material;
}

class BillboardAsset : public NamedObject
{
    ORVANE_DECLARE_OBJECT(BillboardAsset, NamedObject, 226, "BillboardAsset")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    BillboardAsset(MemLabelIdentifier label, ObjectCreationMode mode);
    ~BillboardAsset() override;

    void Reset() override;
    // Users hear of the new bounds; a broken outline is named once, more than 16 images too.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    float GetWidth() const;
    float GetHeight() const;
    float GetBottom() const;
    int GetNumImages() const;
    int GetNumVertices() const;
    int GetNumIndices() const;
    // An equal value changes nothing and tells nobody.
    void SetWidth(float width);
    void SetHeight(float height);
    void SetBottom(float bottom);
    AABB GetBounds() const;

    PPtr<Orvane::Material> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<Orvane::Material> material) { m_Material = material; }

    const SharedBillboardData& GetData() const { return *m_Data; }
    // The record the asset alone holds, for writing.
    SharedBillboardData& GetWritableData();
    // A counted reference for a holder that draws.
    SharedBillboardData* AcquireData() const;
    void UnshareData();

    void AddObjectUser(ListNode<Object>& node) { m_Users.push_back(node); }
    void NotifyObjectUsers(const MessageIdentifier& message);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    SharedBillboardData* m_Data = nullptr;
    PPtr<Orvane::Material> m_Material;
    List<Object> m_Users;
};

void RegisterClass_BillboardAsset();
