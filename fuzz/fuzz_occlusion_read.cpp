// Occlusion areas and portals arrive in downloaded scenes and bundles, and a scene's settings
// carry the baked occlusion block with its object and portal tables. Each is read from any
// bytes (streamed, byte-swapped, or checked against the class's own tree, optionally as
// version 1) and written back; stored centres and sizes must come out finite. Scene settings
// are read with an occlusion module present, made the active scene's, and the renderer scene
// then lays its static nodes out from the block's object table: no user ID may make it read
// outside the tables, and every occlusion object must own exactly one static slot.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1, bits 3-4 the record: 0 an
// area, 1 a portal, 2 and 3 scene settings), then the data.
#include "FuzzRequire.h"
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"
#include "FuzzUmbra.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace OcclusionReadFuzz
{
using FuzzRequire::Require;

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

template<class T>
T* Make()
{
    return static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

void ExerciseSceneSettings(const dynamic_array<uint8_t>& bytes, int read, bool versionOne)
{
    static FuzzUmbra::CopyingUmbra umbra;
    umbra.reportObjects = true;
    SetIUmbra(&umbra);
    SceneSettings* settings = Make<SceneSettings>();
    FuzzObjectReads::Read(*settings, bytes, read, versionOne);
    Require(settings->ShouldWriteForBuild() == settings->HasOcclusionData());
    SetManagerPtrInContext(ManagerContext::kSceneSettings, settings);
    Orvane::RendererScene& scene = Orvane::GetRendererScene();
    scene.CleanupPVSAndRequestRebuild();
    scene.BeginCameraRender();
    if (settings->GetUmbraTome() != nullptr)
    {
        const int count = umbra.GetUmbraObjectCount(settings->GetUmbraTome());
        Require(scene.GetStaticObjectCount() == count);
        for (int i = 0; i < count; ++i)
            Require(scene.GetNode(i).occlusionIndex == i);
    }
    FuzzObjectReads::WriteBack(*settings);
    SetManagerPtrInContext(ManagerContext::kSceneSettings, nullptr);
    scene.CleanupPVSAndRequestRebuild();
    scene.BeginCameraRender();
    Require(scene.GetNodeCount() == 0);
    DestroySingleObject(settings);
    Require(umbra.loaded == 0);
    SetIUmbra(nullptr);
}
} // namespace OcclusionReadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace OcclusionReadFuzz;
    FuzzRecordingDevice::StartOnce(nullptr);
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    const int read = data[0] & 3;
    const bool versionOne = (data[0] & 4) != 0;
    const int record = (data[0] >> 3) & 3;
    if (record == 0)
    {
        OcclusionArea* area = Make<OcclusionArea>();
        FuzzObjectReads::Read(*area, bytes, read, versionOne);
        Require(Finite(area->GetCenter()) && Finite(area->GetSize()));
        FuzzObjectReads::WriteBack(*area);
        DestroySingleObject(area);
    }
    else if (record == 1)
    {
        OcclusionPortal* portal = Make<OcclusionPortal>();
        FuzzObjectReads::Read(*portal, bytes, read, versionOne);
        Require(Finite(portal->GetCenter()) && Finite(portal->GetSize()));
        Require(portal->GetPortalIndex() == -1);
        portal->AwakeFromLoad(kDefaultAwakeFromLoad);
        FuzzObjectReads::WriteBack(*portal);
        DestroySingleObject(portal);
    }
    else
    {
        ExerciseSceneSettings(bytes, read, versionOne);
    }
    return 0;
}
