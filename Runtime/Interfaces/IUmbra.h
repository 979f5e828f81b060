#pragma once
// The occlusion module's face to the engine: the scene settings load, measure and release the
// baked occlusion data through it; the renderer scene asks it which renderer each occlusion
// object stands for. Absent (GetIUmbra() null) when the player carries no occlusion module.
#include <cstddef>
#include <cstdint>

namespace Umbra
{
class Tome;
}

class IUmbra
{
public:
    virtual ~IUmbra() = default;
    // Null for null data, zero bytes or data the module cannot load.
    virtual const Umbra::Tome* LoadUmbraTome(const uint8_t* data, size_t size) = 0;
    // Null is ignored.
    virtual void CleanupUmbraTomeData(const Umbra::Tome* tome) = 0;
    // The loaded data's size in bytes, stored byte for byte from the tome's start.
    virtual size_t GetTomeSize(const Umbra::Tome* tome) = 0;
    virtual int GetUmbraObjectCount(const Umbra::Tome* tome) = 0;
    virtual int GetObjectUserID(const Umbra::Tome* tome, int index) = 0;
};
