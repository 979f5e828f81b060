/*
 * Turns a box and tints a light from a script playable graph that the object's DirectorPlayer
 * runs. Awake builds the mesh, and Start connects an input node to a mixer and plays the mixer
 * with this script as the player data. On each processed frame the player calls the mixer, which
 * casts that player data back to the script and hands time and weight to Apply. The script holds
 * both nodes from Start to OnDestroy, where the player has to be stopped before they are disposed.
 */
#include "scripting-api/SampleDirectorSpinner.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Director/Core/DirectorPlayer.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Director/DirectorPlayer.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/SampleSphere.h"
#include "scripting-api/Time.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <algorithm>
#include <vector>

namespace Samples
{
namespace Director = OrvaneEngine::Experimental::Director;

// The player data is the object that was given to Play. If it is null or some other type the cast
// yields null and the frame has no effect. A mixer without inputs counts as weight 0, which Apply
// shows as pure red.
void DirectorSpinnerMixer::ProcessFrame(Director::FrameData info, MonoObject* playerData)
{
    if (auto* spinner = dynamic_cast<SampleDirectorSpinner*>(playerData))
        spinner->Apply(info.get_dTime(), get_inputCount() > 0 ? GetInputWeight(0) : 0.0f);
}

void SampleDirectorSpinner::Awake()
{
    using OrvaneEngine::Vector3;
    // Game time then advances 1/30 of a second a frame whatever the real speed, so at 90 degrees a
    // second the box turns 3 degrees a frame while the graph's time follows the game clock.
    OrvaneEngine::Time::set_captureFramerate(kCaptureFramerate);
    // A unit box, four vertices and one normal per face. With b = a x n the corners
    // -a+b, a+b, a-b, -a-b run clockwise seen from outside, the winding kept by back-face culling.
    struct Face
    {
        // The outward normal; a is a unit vector lying in the face, at right angles to n.
        Vector3 n;
        Vector3 a;
    };
    const Face faces[] = {
        {Vector3(0, 0, -1), Vector3(1, 0, 0)}, {Vector3(0, 0, 1), Vector3(-1, 0, 0)},
        {Vector3(1, 0, 0), Vector3(0, 0, 1)},  {Vector3(-1, 0, 0), Vector3(0, 0, -1)},
        {Vector3(0, 1, 0), Vector3(1, 0, 0)},  {Vector3(0, -1, 0), Vector3(1, 0, 0)},
    };
    // Corners are not shared between faces, because each face needs its own flat normal: 6 faces
    // give 24 positions, 24 normals and 36 triangle indices.
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<int> triangles;
    for (const Face& f : faces)
    {
        // The cross product a x n. For the first face, a = (1, 0, 0) and n = (0, 0, -1) give b =
        // (0, 1, 0), so its first corner is (-0.5, 0.5, -0.5).
        const Vector3 b(f.a.y * f.n.z - f.a.z * f.n.y, f.a.z * f.n.x - f.a.x * f.n.z, f.a.x * f.n.y - f.a.y * f.n.x);
        // Index of this face's first corner, taken before the corners are added: 0, 4, 8 and so
        // on.
        const int first = static_cast<int>(positions.size());
        for (const float sa : {-1.0f, 1.0f, 1.0f, -1.0f})
        {
            // Every face adds exactly four positions, so the size modulo 4 is the number of the
            // current corner. Corners 0 and 1 take +b, 2 and 3 take -b, which with the signs of sa
            // walks round the square instead of crossing it.
            const float sb = positions.size() % 4 < 2 ? 1.0f : -1.0f;
            positions.emplace_back(0.5f * (f.n.x + sa * f.a.x + sb * b.x), 0.5f * (f.n.y + sa * f.a.y + sb * b.y),
                                   0.5f * (f.n.z + sa * f.a.z + sb * b.z));
            normals.push_back(f.n);
        }
        // Splits the square along the diagonal from corner 0 to corner 2, keeping the winding in
        // both halves. The second face, with first = 4, adds 4, 5, 6 and 4, 6, 7.
        triangles.insert(triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    m_Mesh = OrvaneEngine::Mesh();
    // The vertices go in before the triangles that index them, and the bounds are worked out last
    // from the finished mesh.
    m_Mesh.set_vertices(positions);
    m_Mesh.set_normals(normals);
    m_Mesh.set_triangles(triangles);
    m_Mesh.RecalculateBounds();
    GiveMeshToFilter(*this, m_Mesh, "SampleDirectorSpinner");
}

void SampleDirectorSpinner::Start()
{
    Orvane::GameObject* go = OrvaneEngine::UI::GameObjectOf(this);
    ::DirectorPlayer* native = go != nullptr ? go->QueryComponent<::DirectorPlayer>() : nullptr;
    // Also taken when the script has no object. The nodes have not been made yet, so m_Mixer and
    // m_Input stay empty, which OnDestroy allows for.
    if (native == nullptr)
    {
        OrvaneEngine::Debug::LogWarning("SampleDirectorSpinner: no DirectorPlayer on the object to play the graph");
        return;
    }
    m_Mixer = Scripting::New<DirectorSpinnerMixer>();
    m_Input = Scripting::New<Director::Playable>();
    // The input node is the source and the mixer the target. The connection gives the mixer the
    // input 0 that the weight is then set on, so it has to come first.
    Director::Playable::Connect(m_Input.Get(), m_Mixer.Get());
    m_Mixer->SetInputWeight(0, m_Weight);
    const Director::DirectorPlayerRef player(
        static_cast<OrvaneEngine::Object*>(::Scripting::ScriptingWrapperFor(native)));
    // The mixer is the root of what is played, and this script is what ProcessFrame receives as
    // its player data.
    player.Play(m_Mixer.Get(), this);
}

void SampleDirectorSpinner::OnDestroy()
{
    // The player lets go of the graph first: its controller leaves the manager at the next stage
    // boundary, before the nodes released below are destroyed there.
    Orvane::GameObject* go = OrvaneEngine::UI::GameObjectOf(this);
    if (::DirectorPlayer* native = go != nullptr ? go->QueryComponent<::DirectorPlayer>() : nullptr)
        native->Stop();
    // Both references are empty if Start returned early or never ran, hence the checks.
    if (m_Mixer)
        m_Mixer->Dispose();
    if (m_Input)
        m_Input->Dispose();
}

// The rotation is set from the absolute time, not added to the last one, so no error builds up and
// a skipped frame does no harm: time 0.5 gives 45 degrees whatever came before.
void SampleDirectorSpinner::Apply(double time, float weight)
{
    const OrvaneEngine::TransformRef transform(OrvaneEngine::MonoBehaviourRef(this).get_transform());
    transform.set_localRotation(OrvaneEngine::Quaternion::AngleAxis(kDegreesPerSecond * static_cast<float>(time),
                                                                    OrvaneEngine::Vector3(0.0f, 0.0f, 1.0f)));
    // Keeps both colour channels within 0 to 1. The default weight 0.75 gives red 0.25 and green
    // 0.75.
    const float w = std::clamp(weight, 0.0f, 1.0f);
    dynamic_array<::Object*> lights(kMemTempAlloc);
    ::Object::FindObjectsOfType(Light::kClassID, lights, true);
    // Only the first light found is tinted. In a scene without lights the box still turns.
    if (!lights.empty())
        static_cast<Light*>(lights[0])->SetColor(ColorRGBAf(1.0f - w, w, 0.0f, 1.0f));
}

MonoClass* RegisterSampleDirectorSpinner(MonoImage* image)
{
    MonoImage* engine = mono_orvane_image_loaded("OrvaneEngine.dll");
    MonoClass* monoBehaviour = mono_class_from_name(engine, "OrvaneEngine", "MonoBehaviour");
    MonoClass* playable = mono_class_from_name(engine, "OrvaneEngine.Experimental.Director", "Playable");
    // The mixer gets a managed class of its own, with Playable as its parent to match the C++
    // base.
    ManagedClassBuilder(image, "Samples", "DirectorSpinnerMixer")
        .Parent(playable)
        .CppType<DirectorSpinnerMixer>()
        .Method<&DirectorSpinnerMixer::ProcessFrame>("ProcessFrame");
    ManagedClassBuilder builder(image, "Samples", "SampleDirectorSpinner");
    builder.Parent(monoBehaviour)
        .CppType<SampleDirectorSpinner>()
        .Method<&SampleDirectorSpinner::Awake>("Awake")
        .Method<&SampleDirectorSpinner::Start>("Start")
        .Method<&SampleDirectorSpinner::OnDestroy>("OnDestroy");
    std::vector<MonoCustomAttribute> stored;
    // If the attribute class can't be found the field is still added, just without the mark.
    if (MonoClass* serializeField = mono_class_from_name(engine, "OrvaneEngine", "SerializeField"))
        stored.emplace_back(serializeField);
    // The offset ties the managed field to the C++ member, so both names stand for the same
    // storage; type and offset have to follow if the member changes.
    builder.AddField({"m_Weight", MONO_TYPE_R4, nullptr, ORVANE_SCRIPT_FIELD_OFFSET(SampleDirectorSpinner, m_Weight),
                      FIELD_ATTRIBUTE_PUBLIC, stored});
    return builder.Get();
}
} // namespace Samples
