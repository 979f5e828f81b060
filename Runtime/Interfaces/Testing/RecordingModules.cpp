/*
 * Turns module calls into journal lines that a test can read back in call order. Each function
 * here records first, then answers from a public field or a fixed value. Fakes given the same
 * journal interleave their lines, which shows the order of calls across modules. The text is what
 * tests see through Calls(), so changing a format string changes their expected results.
 */
#include "Runtime/Interfaces/Testing/RecordingModules.h"

#include "Runtime/Utilities/Format.h"

#include <cstring>

void RecordingAudio::SetListenerPause(bool pause)
{
    Record(std::string("audio SetListenerPause ") + (pause ? "1" : "0"));
}

void RecordingAudio::SetApplicationPause(bool pause)
{
    Record(std::string("audio SetApplicationPause ") + (pause ? "1" : "0"));
}

Object* RecordingAudio::CreateAudioClipFromWWW(WWW&, bool stream, bool compressed, int audioType)
{
    // Flags are written as 1 or 0: stream on, compressed off and type 14 give "1 0 14". The WWW
    // argument leaves no trace.
    Record(Format("audio CreateAudioClipFromWWW %d %d %d", stream ? 1 : 0, compressed ? 1 : 0, audioType));
    return clipFromWWW;
}

bool RecordingAudio::IsFormatSupportedByPlatform(const char* type)
{
    // Building a string from a null pointer is undefined behaviour, so null is written as text.
    Record(std::string("audio IsFormatSupportedByPlatform ") + (type != nullptr ? type : "(null)"));
    return formatSupported;
}

void RecordingAudio::SetBypassOnDSP(FMOD::DSP*, bool bypass)
{
    Record(std::string("audio SetBypassOnDSP ") + (bypass ? "1" : "0"));
}

void RecordingAudio::AudioManagerAwakeFromLoad(AwakeFromLoadMode mode)
{
    Record(Format("audio AudioManagerAwakeFromLoad %d", static_cast<int>(mode)));
}

void RecordingAudio::SetActiveOutputDriver(int driver)
{
    Record(Format("audio SetActiveOutputDriver %d", driver));
}

void RecordingAudio::SetDefaultMicrophoneDriver(int driver)
{
    Record(Format("audio SetDefaultMicrophoneDriver %d", driver));
}

void RecordingPhysics::CapsuleColliderSetHeight(Orvane::Component&, float height)
{
    // With %g trailing zeros vanish: 2.0 is written as 2 and 1.5 as 1.5.
    Record(Format("physics CapsuleColliderSetHeight %g", height));
}

MonoObject* RecordingPhysics::ConvertContactToMono(Collision*)
{
    Record("physics ConvertContactToMono");
    return nullptr;
}

Vector2f RecordingPhysics::CalculateRaycastTexcoord(Collider*, const Vector2f&, const Vector3f&, unsigned,
                                                    int texcoordChannel)
{
    Record(Format("physics CalculateRaycastTexcoord %d", texcoordChannel));
    return Vector2f(0.0f, 0.0f);
}

PhysicsModuleMesh* RecordingPhysics::CreateNxMeshFromOrvaneMesh(Mesh&, bool convex, const Matrix4x4f&,
                                                                int transformType)
{
    Record(Format("physics CreateNxMeshFromOrvaneMesh %d %d", convex ? 1 : 0, transformType));
    // Incrementing first makes the first handle 1, so a made mesh is never null. The handle is a
    // number in pointer form and must not be dereferenced. Releases do not lower the counter, so
    // numbers are not reused.
    return reinterpret_cast<PhysicsModuleMesh*>(++meshesMade);
}

void RecordingPhysics::ReleaseNxTriangleMesh(PhysicsModuleMesh* mesh)
{
    // Prints the number the handle was made from, which pairs a release with its creation.
    Record(Format("physics ReleaseNxTriangleMesh %d", int(reinterpret_cast<uintptr_t>(mesh))));
}

void RecordingPhysics::ReleaseNxConvexMesh(PhysicsModuleMesh* mesh)
{
    Record(Format("physics ReleaseNxConvexMesh %d", int(reinterpret_cast<uintptr_t>(mesh))));
}

void RecordingPhysics::SetUpSkinnedBuffersOnSkinnedCloth(Orvane::Component&, void* vertices, void* normals,
                                                         void* tangents, size_t stride, bool flag)
{
    // Logs byte distances from the vertex start, as real addresses would differ between runs:
    // normals 12 bytes in give 12, and a null channel gives -1.
    const auto offset = [vertices](void* channel)
    { return channel != nullptr ? int(static_cast<uint8_t*>(channel) - static_cast<uint8_t*>(vertices)) : -1; };
    Record(Format("physics SetUpSkinnedBuffersOnSkinnedCloth %d %d %d %d", int(stride), offset(normals),
                  offset(tangents), flag ? 1 : 0));
    // Clearing first means a later set-up replaces the earlier positions, even when it copies
    // none.
    clothPositions.clear();
    // The count comes from the test, not the caller, so it must not exceed the vertices in the
    // buffer.
    for (size_t v = 0; v < clothVertexCount && vertices != nullptr; ++v)
    {
        Vector3f position;
        // Each position is read from the start of its vertex; with stride 32, vertex 2 is at byte
        // 64. Copying bytes avoids any alignment demand on the buffer.
        std::memcpy(&position, static_cast<const uint8_t*>(vertices) + v * stride, sizeof(position));
        clothPositions.push_back(position);
    }
}

AABB RecordingPhysics::GetClothWorldBounds(const Orvane::Component&)
{
    Record("physics GetClothWorldBounds");
    return AABB(clothBoundsCenter, clothBoundsExtent);
}

void RecordingVRDevice::SetPause(bool pause)
{
    Record(std::string("vr SetPause ") + (pause ? "1" : "0"));
}

AsyncOperation* RecordingVRDevice::CreateVRSplashScreen()
{
    Record("vr CreateVRSplashScreen");
    // Null unless the test has set the field.
    return splashScreen;
}
