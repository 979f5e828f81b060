// Stored object files from outside bytes: the open must either fail or leave tables whose
// every entry lies inside the stream (objects within the data, script indices and type
// lookups usable), without reading past the bytes or allocating from a forged count. Every
// object is then read into an object with a string and an array: through the checked reader
// when the file's type tree differs from its layout, else through the streamed one.
// The dump of the stored-file tool runs over every opened file.
// Input: one selector byte (bit 0: the options' initial byte order, bit 1: skip the engine
// version check, bits 2-4: a read offset of that many bytes, bit 5: the dump as JSON), then the stream.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tools/serialized-file/SerializedFileDump.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace SerializedFileFuzz
{
class FuzzSerializedThing : public Object
{
    ORVANE_DECLARE_OBJECT(FuzzSerializedThing, Object, 310, "FuzzSerializedThing")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    FuzzSerializedThing() : Object(kMemBaseObject, kCreateObjectDefault) { CalculateCachedClassID(this); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(number, "number");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(values, "values");
    }
    int32_t number = 0;
    std::string name;
    std::vector<int32_t> values;
};
// The class ID the fuzz inputs name for this type.
static_assert(FuzzSerializedThing::kClassID == 310);
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(FuzzSerializedThing)
} // namespace SerializedFileFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace SerializedFileFuzz;
    static bool quiet = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    const uint32_t options = ((data[0] & 1) ? 0x200u : 0u) | ((data[0] & 2) ? 0x1000000u : 0u);
    const uint32_t readOffset = (data[0] >> 2) & 7;
    dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    SerializedFile* file = new SerializedFile();
    const int result =
        file->InitializeRead(std::make_unique<MemoryCacheReader>(bytes), ResourceImageGroup(), options, readOffset);
    if (result == 0)
    {
        for (const auto& [localID, info] : file->GetObjects())
        {
            if (uint64_t(readOffset) + info.byteStart + info.byteSize > bytes.size())
                __builtin_trap();
            if (!file->IsAvailable(localID) && file->GetObjects().size() < 2)
                __builtin_trap();
            int classID = 0, label = 0;
            LocalSerializedObjectIdentifier script;
            file->GetProduceData(localID, classID, script, label);
            if (const TypeTree* tree = file->GetTypeTree(localID))
                if (tree->GetNodeCount() == 0)
                    __builtin_trap();
        }
        file->GetHighestID();
        // The dump tool decodes every object along its stored tree.
        DumpSerializedFile(file, result, {}, (data[0] & 0x20) != 0);
        for (const auto& entry : file->GetObjects())
        {
            FuzzSerializedThing thing;
            const TypeTree* tree = nullptr;
            bool safe = false;
            file->ReadObject(entry.first, 0, false, &tree, &safe, thing);
        }
    }
    file->Release();
    return 0;
}
