// Compressed rotation curves come with clips in downloaded bundles: any bytes are read as one
// (either byte order), unpacked into a curve and sampled across and beyond its keys.
// Input: one selector byte (bit 0 byte-swapped), then the record's data.
#include "FuzzObjectReads.h"

#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool silenced = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        return true;
    }();
    (void)silenced;
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    CompressedAnimationCurve packed;
    if ((data[0] & 1) != 0)
        FuzzObjectReads::StreamedReadValue<true>(packed, bytes);
    else
        FuzzObjectReads::StreamedReadValue<false>(packed, bytes);
    QuaternionCurve curve;
    if (!packed.DecompressQuatCurve(curve) || curve.curve.GetKeyCount() == 0)
        return 0;
    const std::pair<float, float> range = curve.curve.GetRange();
    for (int i = -1; i <= 9; ++i)
        curve.curve.EvaluateClamp(range.first + (range.second - range.first) * float(i) / 8.0f);
    CompressedAnimationCurve again;
    again.CompressQuatCurve(curve);
    return 0;
}
