/*
 * Adds the callbacks of the linked modules to the ModuleManager lists by calling their
 * registration functions one after another. ModuleManager::Load calls it once, before the start-up
 * initialisations and the loaded callbacks. The lists run in registration order, so the sequence
 * of calls here also sets the order in which the modules' classes are registered, and in which the
 * modules are initialised and cleaned up.
 */
#include "Runtime/AI/Internal/NavMeshModule.h"
#include "Runtime/Animation/AnimationModuleRegistration.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/CloudWebServices/CloudWebServicesManager.h"
#include "Runtime/Dynamics/DynamicsModule.h"
#include "Runtime/GI/Enlighten/EnlightenModule.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/JSONSerialize/JSONSerializeModule.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/OrvaneAds/OrvaneAdsSettings.h"
#include "Runtime/OrvaneAnalytics/OrvaneAnalyticsManager.h"
#include "Runtime/OrvaneConnect/OrvaneConnectSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticlesLegacy/ParticlesLegacyModule.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/TerrainPhysics/TerrainPhysicsModule.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/VR/VRModule.h"
#include "Runtime/WebRequest/OrvaneWebRequestManager.h"

// The registration function of every module linked into the engine, one call each, in the
// order the modules are listed.
void RegisterStaticallyLinkedModules()
{
    _RegisterModule_JSONSerialize();
    RegisterModule_OrvaneAds();
    RegisterModule_CloudWebServices();
    RegisterModule_OrvaneAnalytics();
    RegisterModule_OrvaneConnect();
    RegisterModule_TextRendering();
    RegisterModule_UI();
    RegisterModule_OrvaneWebRequest();
    RegisterModule_VR();
    RegisterModule_Audio();
    RegisterModule_Substance();
    RegisterModule_IMGUI();
    RegisterModule_Physics2D();
    RegisterModule_AI();
    RegisterModule_ParticleSystem();
    RegisterModule_Physics();
    RegisterModule_ParticlesLegacy();
    RegisterModule_GI();
    RegisterModule_Terrain();
    // Comes after both Physics and Terrain, so its callbacks run after theirs in each phase,
    // clean-up included, because the clean-up list is not run in reverse.
    RegisterModule_TerrainPhysics();
    RegisterModule_Animation();
}
