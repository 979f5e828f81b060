// The script modules linked into the app, registered with the scripting runtime before it
// starts: the engine's library with the classes that wrap native values (so the descriptors
// find them typed), the descriptors of the engine classes native code names, the script API's
// classes, the high-level multiplayer library's, the game's scripts ("Assembly-CSharp.dll"),
// then the sample behaviours of the content packs in a library of their own ("Samples.dll").
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Scripting/Serialization/NativeValueWrappers.h"
#include "game/Global/GameScripts.h"
#include "scripting-api/SampleAnimatorTrigger.h"
#include "scripting-api/SampleBox.h"
#include "scripting-api/SampleButtonHandler.h"
#include "scripting-api/SampleCameraScanner.h"
#include "scripting-api/SampleCapsule.h"
#include "scripting-api/SampleCharacterWalker.h"
#include "scripting-api/SampleControls.h"
#include "scripting-api/SampleDirectorSpinner.h"
#include "scripting-api/SampleGUIControls.h"
#include "scripting-api/SampleGraphicTint.h"
#include "scripting-api/SampleHumanoidPose.h"
#include "scripting-api/SampleIMGUILayout.h"
#include "scripting-api/SampleKeyboardBridge.h"
#include "scripting-api/SampleLegacyNetwork.h"
#include "scripting-api/SampleLightmapMerge.h"
#include "scripting-api/SampleNavAgents.h"
#include "scripting-api/SampleNavCarving.h"
#include "scripting-api/SampleNavMeshCrowd.h"
#include "scripting-api/SampleNavMeshView.h"
#include "scripting-api/SampleParticleModules.h"
#include "scripting-api/SampleParticlePair.h"
#include "scripting-api/SampleParticleScript.h"
#include "scripting-api/SamplePhysics2DTrigger.h"
#include "scripting-api/SamplePhysicsScript.h"
#include "scripting-api/SamplePlane.h"
#include "scripting-api/SampleRealtimeGI.h"
#include "scripting-api/SampleScreen.h"
#include "scripting-api/SampleSocialBoard.h"
#include "scripting-api/SampleSphere.h"
#include "scripting-api/SampleSpinner.h"
#include "scripting-api/SampleSteadyClock.h"
#include "scripting-api/SampleTerrainScript.h"
#include "scripting-api/SampleTriggerTint.h"
#include "scripting-api/SampleVehicleDriver.h"
#include "scripting-api/ScriptingApiRegistration.h"
#include "scripting-api/networking/NetworkingRegistration.h"
#include "scripting-api/networking/samples/SampleNetMover.h"
#include "scripting-api/networking/samples/SampleNetPlayer.h"

// Each module is registered by a direct call, so a class whose register function is not reached
// from here stays unknown to the runtime as far as this function goes. The calls also give the
// linker a reference to each module; without one, an object file held in a static library can be
// left out of the app. Nothing is returned, so the caller gets no word of a registration that
// failed.
void RegisterMonoModules()
{
    // Has to come first, because the next line looks the engine's library up by name and does not
    // create it here.
    RegisterManagedEngineAssembly();
    // The image found here goes to the two calls below without a check, so both depend on this
    // name matching the one under which the engine's library was registered.
    MonoImage* engineImage = mono_orvane_image_loaded("OrvaneEngine.dll");
    // If this were moved below the descriptors, they would be set up while the wrapper classes are
    // still missing from the image.
    RegisterNativeValueWrapperClasses(engineImage);
    RegisterManagedEngineAssemblyDescriptors(engineImage);
    // This call and the next two take no image, so the library their classes belong to is chosen
    // inside them and not by this function.
    RegisterScriptingApiClasses();
    RegisterNetworkingClasses();
    RegisterGameScriptClasses();
    // The image is an argument, so the library is registered or found before the class
    // registration runs. All 39 sample calls repeat the same literal, and a different spelling in
    // one of them would name a different library for that class. No result is carried from one of
    // these calls to the next. A new sample needs its header above and a line here with the same
    // name.
    Samples::RegisterSampleSpinner(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleButtonHandler(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleCameraScanner(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleGraphicTint(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleScreen(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleSphere(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSamplePlane(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleNavMeshView(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleNavMeshCrowd(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleNavAgents(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleNavCarving(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleTerrainScript(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleBox(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleCapsule(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleSteadyClock(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleControls(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleGUIControls(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleIMGUILayout(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleKeyboardBridge(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleSocialBoard(mono_orvane_register_image("Samples.dll"));
    // There is no include named after this sample, so its declaration arrives through one of the
    // other headers. Check for that before removing an include that looks unused.
    Samples::RegisterSampleSprite2D(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSamplePhysics2DTrigger(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleDirectorSpinner(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleTriggerTint(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleAnimatorTrigger(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleHumanoidPose(mono_orvane_register_image("Samples.dll"));
    // Declared through another header as well, since no include carries this name; the same holds
    // for RegisterSampleLightmapQuad below.
    Samples::RegisterSampleGISurface(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleRealtimeGI(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleLightmapQuad(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleLightmapMerge(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleCharacterWalker(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleVehicleDriver(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleParticlePair(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleParticleModules(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleParticleScript(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSamplePhysicsScript(mono_orvane_register_image("Samples.dll"));
    // This sample and the next have their headers under networking/samples. They come well after
    // RegisterNetworkingClasses, so the multiplayer library's classes are already registered when
    // these two are added.
    Samples::RegisterSampleNetPlayer(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleNetMover(mono_orvane_register_image("Samples.dll"));
    Samples::RegisterSampleLegacyNetwork(mono_orvane_register_image("Samples.dll"));
}
