// The process-wide instance of every optional-module interface: plain pointers, none at
// start, changed only while modules initialise and clean up on the main thread.
#include "Runtime/Interfaces/IApplication.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IClusterRenderer.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"

namespace
{
IAnimation* s_IAnimation = nullptr;
IAnimationStateNetworkProvider* s_IAnimationStateNetworkProvider = nullptr;
IApplication* s_IApplication = nullptr;
IAudio* s_IAudio = nullptr;
IClusterRenderer* s_IClusterRenderer = nullptr;
IEnlighten* s_IEnlighten = nullptr;
IIMGUI* s_IIMGUI = nullptr;
INetwork* s_INetwork = nullptr;
IParticleSystem* s_IParticleSystem = nullptr;
IPhysics* s_IPhysics = nullptr;
IPhysics2D* s_IPhysics2D = nullptr;
IRaycast* s_IRaycast = nullptr;
ITerrainManager* s_ITerrainManager = nullptr;
ITerrainPhysics* s_ITerrainPhysics = nullptr;
TextRendering::ITextRendering* s_ITextRendering = nullptr;
IUmbra* s_IUmbra = nullptr;
IVRDevice* s_IVRDevice = nullptr;
} // namespace

IAnimation* GetIAnimation() { return s_IAnimation; }
void SetIAnimation(IAnimation* animation) { s_IAnimation = animation; }
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider() { return s_IAnimationStateNetworkProvider; }
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider) { s_IAnimationStateNetworkProvider = provider; }
IApplication* GetIApplication() { return s_IApplication; }
void SetIApplication(IApplication* application) { s_IApplication = application; }
IAudio* GetIAudio() { return s_IAudio; }
void SetIAudio(IAudio* audio) { s_IAudio = audio; }
IClusterRenderer* GetIClusterRenderer() { return s_IClusterRenderer; }
void SetIClusterRenderer(IClusterRenderer* renderer) { s_IClusterRenderer = renderer; }
IEnlighten* GetIEnlighten() { return s_IEnlighten; }
void SetIEnlighten(IEnlighten* enlighten) { s_IEnlighten = enlighten; }
IIMGUI* GetIIMGUI() { return s_IIMGUI; }
void SetIIMGUI(IIMGUI* imgui) { s_IIMGUI = imgui; }
void SetINetwork(INetwork* network) { s_INetwork = network; }
IParticleSystem* GetIParticleSystem() { return s_IParticleSystem; }
void SetIParticleSystem(IParticleSystem* particleSystem) { s_IParticleSystem = particleSystem; }
IPhysics* GetIPhysics() { return s_IPhysics; }
void SetIPhysics(IPhysics* physics) { s_IPhysics = physics; }
IPhysics2D* GetIPhysics2D() { return s_IPhysics2D; }
void SetIPhysics2D(IPhysics2D* physics2D) { s_IPhysics2D = physics2D; }
IRaycast* GetRaycastInterface() { return s_IRaycast; }
void SetRaycastInterface(IRaycast* raycast) { s_IRaycast = raycast; }
ITerrainManager* GetITerrainManager() { return s_ITerrainManager; }
void SetITerrainManager(ITerrainManager* terrainManager) { s_ITerrainManager = terrainManager; }
ITerrainPhysics* GetITerrainPhysics() { return s_ITerrainPhysics; }
void SetITerrainPhysics(ITerrainPhysics* terrainPhysics) { s_ITerrainPhysics = terrainPhysics; }
IUmbra* GetIUmbra() { return s_IUmbra; }
void SetIUmbra(IUmbra* umbra) { s_IUmbra = umbra; }
IVRDevice* GetIVRDevice() { return s_IVRDevice; }
void SetIVRDevice(IVRDevice* device) { s_IVRDevice = device; }

namespace TextRendering
{
ITextRendering* GetITextRendering() { return s_ITextRendering; }
void SetITextRendering(ITextRendering* textRendering) { s_ITextRendering = textRendering; }
} // namespace TextRendering
