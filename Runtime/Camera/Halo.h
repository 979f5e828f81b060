#pragma once
// Halo: a soft glow of m_Size world units around its game object, drawn by every camera whose
// culling mask selects the object's layer. It keeps a record in the halo manager while it is
// enabled and active, and writes its state there on load and whenever its transform changes.
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"

class Halo : public Behaviour
{
    ORVANE_DECLARE_OBJECT(Halo, Behaviour, 122, "Halo")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    Halo(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void TransformChanged();

    ColorRGBA32 GetColor() const { return m_Color; }
    float GetSize() const { return m_Size; }
    void SetColor(ColorRGBA32 color) { m_Color = color; }
    void SetSize(float size) { m_Size = size; }
    // The manager's record handle; 0 while not registered.
    int GetHandle() const { return m_Handle; }

    static void InitializeClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void WriteState();

    ColorRGBA32 m_Color;
    float m_Size;
    int m_Handle = 0;
};

// HaloLayer: kept for old scenes; halos are filtered by the camera's culling mask alone, so
// switching it does nothing.
class HaloLayer : public Behaviour
{
    ORVANE_DECLARE_OBJECT(HaloLayer, Behaviour, 125, "HaloLayer")
public:
    HaloLayer(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

void RegisterClass_Halo();
void RegisterClass_HaloLayer();
