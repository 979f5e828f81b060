#pragma once
// OcclusionArea: a box of the scene (centre and size, in the object's space) that the offline
// occlusion bake uses as a view volume or a region to bake. At run time it is only stored,
// reset and edited through its properties.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Vector3.h"

class OcclusionArea : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(OcclusionArea, Orvane::Component, 192, "OcclusionArea")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    OcclusionArea(MemLabelIdentifier label, ObjectCreationMode mode);
    void Reset() override;

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetSize() const { return m_Size; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    void SetSize(const Vector3f& size) { m_Size = size; }
    bool GetIsViewVolume() const { return m_IsViewVolume; }

    static void InitializeClass() {}
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    Vector3f m_Size;
    Vector3f m_Center;
    bool m_IsViewVolume;
};

void RegisterClass_OcclusionArea();

// A stored vector with a non-finite component becomes the default: the bake and the scene
// view would otherwise work with a box of no meaning.
void ReplaceNonFiniteVector(Vector3f& value, const Vector3f& fallback);
