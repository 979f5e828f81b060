#pragma once
// Test fakes of the optional modules: each writes its calls into a journal (its own, or a
// shared one when given) and answers queries from public fields. Installing one is the
// test's business (SetIAudio(&fake), ...), and so is removing it again.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Interfaces/IApplication.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include <cstdint>

#include <string>
#include <vector>

class RecordingJournal
{
public:
    explicit RecordingJournal(std::vector<std::string>* journal)
        : m_Journal(journal != nullptr ? journal : &m_OwnJournal)
    {
    }
    const std::vector<std::string>& Calls() const { return *m_Journal; }
    void ClearCalls() { m_Journal->clear(); }

protected:
    void Record(const std::string& call) { m_Journal->push_back(call); }

private:
    std::vector<std::string> m_OwnJournal;
    std::vector<std::string>* m_Journal;
};

// Calls are written as "audio <operation>", with the argument where there is one.
class RecordingAudio : public IAudio, public RecordingJournal
{
public:
    explicit RecordingAudio(std::vector<std::string>* journal = nullptr) : RecordingJournal(journal) {}
    void SetListenerPause(bool pause) override;
    void SetApplicationPause(bool pause) override;
    void FixedUpdate() override { Record("audio FixedUpdate"); }
    void Update() override { Record("audio Update"); }
    void StopVideoTextures() override { Record("audio StopVideoTextures"); }
    void UpdateVideoTextures() override { Record("audio UpdateVideoTextures"); }
    void PauseVideoTextures() override { Record("audio PauseVideoTextures"); }
    void SuspendVideoTextures() override { Record("audio SuspendVideoTextures"); }
    void ResumeVideoTextures() override { Record("audio ResumeVideoTextures"); }
    // The queries answer from these fields.
    Object* clipFromWWW = nullptr;
    bool formatSupported = false;
    Object* CreateAudioClipFromWWW(WWW&, bool stream, bool compressed, int audioType) override;
    bool IsFormatSupportedByPlatform(const char* type) override;
    FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter*) override
    {
        Record("audio GetOrCreateDSPFromCustomFilter");
        return nullptr;
    }
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour*) override
    {
        Record("audio CreateAudioCustomFilter");
        return nullptr;
    }
    void DeleteAudioCustomFilter(AudioCustomFilter*) override { Record("audio DeleteAudioCustomFilter"); }
    FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter*) override
    {
        Record("audio GetDSPFromAudioCustomFilter");
        return nullptr;
    }
    void SetBypassOnDSP(FMOD::DSP*, bool bypass) override;
    void AudioManagerAwakeFromLoad(AwakeFromLoadMode mode) override;
    void SetActiveOutputDriver(int driver) override;
    void SetDefaultMicrophoneDriver(int driver) override;
};

class RecordingPhysics : public IPhysics, public RecordingJournal
{
public:
    explicit RecordingPhysics(std::vector<std::string>* journal = nullptr) : RecordingJournal(journal) {}
    // Not recorded; the states and ids are zero, and no height field or stream mesh is made.
    void SetRigidBodyState(Rigidbody&, const RigidBodyState&) override {}
    void GetRigidBodyState(const Rigidbody&, RigidBodyState* state) override
    {
        *state = RigidBodyState{Vector3f(0.0f, 0.0f, 0.0f), Quaternionf(), Vector3f(0.0f, 0.0f, 0.0f),
                                Vector3f(0.0f, 0.0f, 0.0f)};
    }
    Vector3f GetRigidBodyVelocity(const Rigidbody&) override { return Vector3f(0.0f, 0.0f, 0.0f); }
    int GetColliderMaterialInstanceID(Collider&) override { return 0; }
    int GetColliderSharedMeshInstanceID(MeshCollider&) override { return 0; }
    void BakeNxMeshStreamFromOrvaneMesh(Mesh&, bool, bool, std::vector<uint8_t>& out) override { out.clear(); }
    void ReleaseHeightField(void*) override {}
    void* CreateNxHeightField(void*) override { return nullptr; }
    PhysicsModuleMesh* CreateNxMeshFromNxStream(bool, const void*, size_t) override { return nullptr; }
    void DeleteMemoryStream(PhysicsModuleStream*) override {}
    void CapsuleColliderSetHeight(Orvane::Component& collider, float height) override;
    // "physics ConvertContactToMono"; no script object.
    MonoObject* ConvertContactToMono(Collision* collision) override;
    // "physics CalculateRaycastTexcoord <channel>"; (0, 0).
    Vector2f CalculateRaycastTexcoord(Collider* collider, const Vector2f& barycentric, const Vector3f& point,
                                      unsigned faceIndex, int texcoordChannel) override;
    // Each made mesh is a distinct fake handle (1, 2, ...); the calls are recorded.
    PhysicsModuleMesh* CreateNxMeshFromOrvaneMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix,
                                                  int transformType) override;
    void ReleaseNxTriangleMesh(PhysicsModuleMesh* mesh) override;
    void ReleaseNxConvexMesh(PhysicsModuleMesh* mesh) override;
    // "physics SetUpSkinnedBuffersOnSkinnedCloth <stride> <normal offset or -1> <tangent offset or
    // -1> <flag>"; the positions handed over are kept in clothPositions.
    void SetUpSkinnedBuffersOnSkinnedCloth(Orvane::Component& cloth, void* vertices, void* normals, void* tangents,
                                           size_t stride, bool flag) override;
    AABB GetClothWorldBounds(const Orvane::Component& cloth) override;
    // Not recorded: the particle step asks every frame.
    Vector3f GetGravity() override { return gravity; }
    Vector3f gravity = Vector3f(0.0f, -9.81f, 0.0f);
    uintptr_t meshesMade = 0;
    // The positions of the last set-up, as many as the cloth vertex count below allows.
    std::vector<Vector3f> clothPositions;
    size_t clothVertexCount = 0;
    Vector3f clothBoundsCenter = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f clothBoundsExtent = Vector3f(0.0f, 0.0f, 0.0f);
};

// "vr <operation>" for the actions; the queries answer from the fields.
class RecordingVRDevice : public IVRDevice, public RecordingJournal
{
public:
    explicit RecordingVRDevice(std::vector<std::string>* journal = nullptr) : RecordingJournal(journal) {}

    bool enabled = true;
    bool hasLostFocus = false;
    bool applicationHasVRFocus = true;
    bool showSplashScreen = false;
    AsyncOperation* splashScreen = nullptr;

    bool GetEnabled() override { return enabled; }
    bool GetHasLostFocus() override { return hasLostFocus; }
    bool GetApplicationHasVRFocus() override { return applicationHasVRFocus; }
    void VRFocusLoop() override { Record("vr VRFocusLoop"); }
    void SetPause(bool pause) override;
    bool GetShowVRSplashScreen() override { return showSplashScreen; }
    AsyncOperation* CreateVRSplashScreen() override;
    // "vr CreateEyeTexture"; answers `createsEyeTextures`.
    bool createsEyeTextures = false;
    bool CreateEyeTexture(uint32_t, RenderSurfaceBase*, int, int) override
    {
        Record("vr CreateEyeTexture");
        return createsEyeTextures;
    }
};

class RecordingApplication : public IApplication, public RecordingJournal
{
public:
    explicit RecordingApplication(std::vector<std::string>* journal = nullptr) : RecordingJournal(journal) {}
    bool paused = false;
    bool IsApplicationPaused() override
    {
        Record("application IsApplicationPaused");
        return paused;
    }
};
