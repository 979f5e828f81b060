// The behaviours' codec reader meets outside bytes (bridge records, application-server frames,
// table files): any input must read or fail with a codec error, and what reads must write back
// to bytes that read to the same encoding. The payload is then read a second time into the
// message already read, as a caller merging two records would: nested messages merge, byte
// strings join, lists grow, and the merged message must write back the same way. Input: one
// byte choosing the type, then the payload.
#include "GameMessages.h"
#include "fuzz/FuzzGameFolders.h"
#include "fuzz/FuzzRequire.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace GameMessagesFuzz
{
using FuzzRequire::Require;

// What a message writes reads back to a message that writes the very same bytes.
void RequireStableEncoding(const AOTDataConfig& model, const IExtensible& message)
{
    const std::string once = model.SerializeMessage(message);
    const std::shared_ptr<IExtensible> back = model.DeserializeMessage(typeid(message), once);
    Require(back != nullptr);
    Require(model.SerializeMessage(*back) == once);
}

void Run(int key, std::string_view payload)
{
    const AOTDataConfig model;
    ProtoReader reader(payload);
    const ModelValue value = model.Deserialize(key, ModelValue(), reader);
    if (!value.message)
        return;
    RequireStableEncoding(model, *value.message);

    ProtoReader again(payload);
    const ModelValue merged = model.Deserialize(key, value, again);
    Require(merged.message == value.message);
    RequireStableEncoding(model, *merged.message);
}
} // namespace GameMessagesFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace GameMessagesFuzz;
    QuietGameFolders();
    if (size == 0)
        return 0;
    const int key = data[0] % AOTDataConfig::TypeCount();
    try
    {
        Run(key, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    }
    catch (const ProtoException&)
    {
    }
    return 0;
}
