// The behaviours' codec reader meets outside bytes (bridge records, application-server frames,
// table files): any input must read or fail with a codec error, and what reads must write back
// to bytes that read to the same encoding. Input: one byte choosing the message type, then the
// payload.
#include "GameMessages.h"
#include "fuzz/FuzzGameFolders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietGameFolders();
    if (size == 0)
        return 0;
    const int key = data[0] % AOTDataConfig::TypeCount();
    const std::string_view payload(reinterpret_cast<const char*>(data + 1), size - 1);
    AOTDataConfig model;
    try
    {
        ProtoReader reader(payload);
        ModelValue value = model.Deserialize(key, ModelValue(), reader);
        if (!value.message)
            return 0;
        const IExtensible& read = *value.message;
        std::string once = model.SerializeMessage(read);
        auto back = model.DeserializeMessage(typeid(read), once);
        if (model.SerializeMessage(*back) != once)
            std::abort();
    }
    catch (const ProtoException&)
    {
    }
    return 0;
}
