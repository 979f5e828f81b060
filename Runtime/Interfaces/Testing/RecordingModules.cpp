#include "Runtime/Interfaces/Testing/RecordingModules.h"

#include "Runtime/Utilities/Format.h"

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
    Record(Format("audio CreateAudioClipFromWWW %d %d %d", stream ? 1 : 0, compressed ? 1 : 0, audioType));
    return clipFromWWW;
}

bool RecordingAudio::IsFormatSupportedByPlatform(const char* type)
{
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
    Record(Format("physics CapsuleColliderSetHeight %g", height));
}

PhysicsCookedMesh* RecordingPhysics::CreateNxMeshFromOrvaneMesh(Mesh&, bool convex, const Matrix4x4f&,
                                                                int transformType)
{
    Record(Format("physics CreateNxMeshFromOrvaneMesh %d %d", convex ? 1 : 0, transformType));
    return reinterpret_cast<PhysicsCookedMesh*>(++meshesMade);
}

void RecordingPhysics::ReleaseNxTriangleMesh(PhysicsCookedMesh* mesh)
{
    Record(Format("physics ReleaseNxTriangleMesh %d", int(reinterpret_cast<uintptr_t>(mesh))));
}

void RecordingPhysics::ReleaseNxConvexMesh(PhysicsCookedMesh* mesh)
{
    Record(Format("physics ReleaseNxConvexMesh %d", int(reinterpret_cast<uintptr_t>(mesh))));
}

void RecordingVRDevice::SetPause(bool pause)
{
    Record(std::string("vr SetPause ") + (pause ? "1" : "0"));
}

AsyncOperation* RecordingVRDevice::CreateVRSplashScreen()
{
    Record("vr CreateVRSplashScreen");
    return splashScreen;
}
