// Tree wind assets arrive in bundles: any bytes are read as one (streamed, byte-swapped, or checked
// against the class's own tree), loaded (its wind joins the tree wind manager), and its wind then
// runs 100 steps with direction and strength requests drawn from the input. Curve points,
// responses, anchors and lengths are outside input and may be NaN, infinite or huge: no step may
// trap or crash, and the asset must leave the manager when it is destroyed.
// Input: one selector byte (bits 0-1 the read), then the asset's data; the data's bytes also give
// the requests.
#include "FuzzObjectReads.h"
#include "FuzzQuietStart.h"

#include "Runtime/Terrain/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/SpeedTreeWindManager.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace WindAssetFuzz
{
float RequestValue(const uint8_t* data, size_t size, size_t index)
{
    if (size < sizeof(float))
        return 0.25f * float(index % 5);
    float value;
    std::memcpy(&value, data + (index * 7) % (size - sizeof(float) + 1), sizeof(value));
    return value;
}
} // namespace WindAssetFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace WindAssetFuzz;
    FuzzQuietStart::StartObjectModelOnce();
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);

    auto* asset = static_cast<SpeedTreeWindAsset*>(
        Object::Produce(SpeedTreeWindAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    FuzzObjectReads::Read(*asset, bytes, data[0] & 3, false);
    asset->AwakeFromLoad(kDidLoadFromDisk);

    SpeedTreeWind& wind = asset->GetWind();
    SpeedTreeWindTimes times;
    float sink = 0.0f;
    for (int step = 0; step < 100; ++step)
    {
        if (step % 3 == 0)
        {
            const size_t at = size_t(step) * 4;
            wind.SetDirectionAndStrength(
                Vector4f(RequestValue(data + 1, size - 1, at), RequestValue(data + 1, size - 1, at + 1),
                         RequestValue(data + 1, size - 1, at + 2), RequestValue(data + 1, size - 1, at + 3)));
        }
        wind.Advance(step % 10 != 9, 0.05 * step);
        wind.ComputeOscillationTimes(times.m_Times);
        sink += wind.GetShaderTable()[step % SpeedTreeWind::kShaderTableFloats];
        if (step % 25 == 0)
            wind.AdvanceWithoutUpdate(0.05 * step);
    }
    SpeedTreeWindManager& manager = SpeedTreeWindManager::GetInstance();
    manager.Update(1.0f);
    volatile float keep = sink + times.m_Times[0];
    (void)keep;

    FuzzObjectReads::WriteBack(*asset);
    DestroySingleObject(asset);
    for (const SpeedTreeWindManager::SpeedTreeGlobalWind& entry : manager.GetGlobalWinds())
        if (entry.wind == &wind)
            __builtin_trap();
    return 0;
}
