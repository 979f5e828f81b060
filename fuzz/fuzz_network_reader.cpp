// Outside bytes through the multiplayer reader: the first byte gives how many reads follow, the
// next bytes choose them (every read of a value, and each built-in message), the rest is the
// buffer. Only the reader's index-out-of-range error may escape a read, and the position never
// passes the end.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Utilities/LogAssert.h"
#include "fuzz/FuzzNetworkMessages.h"
#include "scripting-api/Color.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/Plane.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Ray.h"
#include "scripting-api/Rect.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/objects/NetworkHash128.h"
#include "scripting-api/networking/objects/NetworkInstanceId.h"
#include "scripting-api/networking/objects/NetworkSceneId.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace NetworkReaderFuzz
{
using OrvaneEngine::Networking::NetworkReader;

constexpr size_t kValueReads = 30;
// The object references, after the messages so that the earlier choices keep their reads.
constexpr size_t kReferenceReads = 3;

void ReadOne(NetworkReader& reader, uint8_t choice)
{
    const size_t op = choice % (kValueReads + FuzzNetworkMessages::kMessageCount + kReferenceReads);
    if (op >= kValueReads + FuzzNetworkMessages::kMessageCount)
    {
        switch (op - kValueReads - FuzzNetworkMessages::kMessageCount)
        {
        case 0:
            reader.ReadNetworkIdentity();
            break;
        case 1:
            reader.ReadGameObject();
            break;
        default:
            reader.ReadTransform();
            break;
        }
        return;
    }
    switch (op)
    {
    case 0:
        reader.ReadPackedUInt32();
        break;
    case 1:
        reader.ReadPackedUInt64();
        break;
    case 2:
        reader.ReadNetworkId();
        break;
    case 3:
        reader.ReadSceneId();
        break;
    case 4:
        reader.ReadByte();
        break;
    case 5:
        reader.ReadSByte();
        break;
    case 6:
        reader.ReadInt16();
        break;
    case 7:
        reader.ReadUInt16();
        break;
    case 8:
        reader.ReadInt32();
        break;
    case 9:
        reader.ReadUInt32();
        break;
    case 10:
        reader.ReadInt64();
        break;
    case 11:
        reader.ReadUInt64();
        break;
    case 12:
        reader.ReadSingle();
        break;
    case 13:
        reader.ReadDouble();
        break;
    case 14:
        reader.ReadString();
        break;
    case 15:
        reader.ReadChar();
        break;
    case 16:
        reader.ReadBoolean();
        break;
    // A count from the wire, negative ones included.
    case 17:
        reader.ReadBytes(reader.ReadInt32());
        break;
    case 18:
        reader.ReadBytesAndSize();
        break;
    case 19:
        reader.ReadNetworkHash128();
        break;
    case 20:
        reader.ReadVector2();
        break;
    case 21:
        reader.ReadVector3();
        break;
    case 22:
        reader.ReadVector4();
        break;
    case 23:
        reader.ReadColor();
        break;
    case 24:
        reader.ReadColor32();
        break;
    case 25:
        reader.ReadQuaternion();
        break;
    case 26:
        reader.ReadRect();
        break;
    case 27:
        reader.ReadPlane();
        break;
    case 28:
        reader.ReadRay();
        break;
    case 29:
        reader.ReadMatrix4x4();
        break;
    default:
        FuzzNetworkMessages::kMessages[op - kValueReads]()->Deserialize(reader);
        break;
    }
}
} // namespace NetworkReaderFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace NetworkReaderFuzz;
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    // A known id whose object is gone: the look-up finds the key and answers none.
    OrvaneEngine::Networking::ClientScene::SetLocalObject(OrvaneEngine::Networking::NetworkInstanceId(3),
                                                          OrvaneEngine::GameObjectRef());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace NetworkReaderFuzz;
    if (size == 0)
        return 0;
    const size_t reads = std::min<size_t>(data[0], size - 1);
    const uint8_t* choices = data + 1;
    // A buffer of exactly the bytes left, so a read one byte too far is caught.
    NetworkReader reader(std::make_shared<std::vector<uint8_t>>(data + 1 + reads, data + size));
    const uint32_t length = static_cast<uint32_t>(size - 1 - reads);
    for (size_t i = 0; i < reads; ++i)
    {
        try
        {
            ReadOne(reader, choices[i]);
        }
        catch (const System::IndexOutOfRangeException&)
        {
        }
        FuzzNetworkMessages::Require(reader.get_Position() <= length);
    }
    return 0;
}
