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

void RecordingPhysics::CapsuleColliderSetHeight(Orvane::Component&, float height)
{
    Record(Format("physics CapsuleColliderSetHeight %g", height));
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
