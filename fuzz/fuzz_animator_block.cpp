// Fuzzes the network animator's parameter block reader. Bytes: 0 the number of parameters
// (mod 33), then one byte per parameter choosing its type (mod 4: float, int, bool, trigger);
// the rest is the block. A block either reads whole with every float finite, names a float that
// is not finite, or raises the reader's end-of-data error; refused blocks leave the layout as
// it was.
#include "FuzzRequire.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "scripting-api/networking/components/NetworkAnimator.h"
#include "scripting-api/networking/messages/NetworkReader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace AnimatorBlockFuzz
{
namespace
{
using FuzzRequire::Require;
using OrvaneEngine::Networking::NetworkAnimator;
using OrvaneEngine::Networking::NetworkReader;

constexpr int32_t kTypes[] = {1, 3, 4, 9};

bool SameValues(const std::vector<NetworkAnimator::ParameterValue>& a,
                const std::vector<NetworkAnimator::ParameterValue>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].intValue != b[i].intValue || a[i].boolValue != b[i].boolValue ||
            !(a[i].floatValue == b[i].floatValue))
            return false;
    return true;
}

int Run(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t count = data[0] % 33u;
    if (size < 1 + count)
        return 0;
    std::vector<NetworkAnimator::ParameterValue> layout(count);
    for (size_t i = 0; i < count; ++i)
    {
        layout[i].type = kTypes[data[1 + i] % 4u];
        layout[i].floatValue = 0.25f;
    }
    const std::vector<NetworkAnimator::ParameterValue> before = layout;
    NetworkReader reader(std::make_shared<std::vector<uint8_t>>(data + 1 + count, data + size));
    try
    {
        const std::optional<size_t> bad = NetworkAnimator::ReadBlock(reader, layout);
        if (bad.has_value())
        {
            Require(*bad < count && layout[*bad].type == 1);
            Require(SameValues(layout, before));
        }
        else
        {
            for (const NetworkAnimator::ParameterValue& value : layout)
                Require(value.type != 1 || std::isfinite(value.floatValue));
        }
    }
    catch (const System::IndexOutOfRangeException&)
    {
        Require(SameValues(layout, before));
    }
    return 0;
}
} // namespace
} // namespace AnimatorBlockFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return AnimatorBlockFuzz::Run(data, size);
}
