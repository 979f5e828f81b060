// The process-wide instance of every optional-module interface: plain pointers, none at
// start, changed only while modules initialise and clean up on the main thread.
#include "Runtime/Interfaces/IApplication.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IClusterRenderer.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"

// One pointer with its accessor pair.
#define ORVANE_MODULE_INTERFACE(Type, Getter, Setter)                                                                  \
    namespace                                                                                                          \
    {                                                                                                                  \
    Type* s_##Getter = nullptr;                                                                                        \
    }                                                                                                                  \
    Type* Getter()                                                                                                     \
    {                                                                                                                  \
        return s_##Getter;                                                                                             \
    }                                                                                                                  \
    void Setter(Type* instance)                                                                                        \
    {                                                                                                                  \
        s_##Getter = instance;                                                                                         \
    }

// Token pasting names the pointer after the getter, here s_GetIAnimation, so the uses can share
// one unnamed namespace without clashing; a second use with the same getter would not compile. The
// setter only overwrites the pointer and deletes nothing, so whoever owns the instance must pass
// null before it dies, or the getter hands out a dangling pointer. There is no lock or atomic, so
// a change must not overlap a read on another thread. The null initialiser is a constant, in place
// before any static constructor runs, so it cannot undo an early install.
ORVANE_MODULE_INTERFACE(IAnimation, GetIAnimation, SetIAnimation)
ORVANE_MODULE_INTERFACE(IAnimationStateNetworkProvider, GetIAnimationStateNetworkProvider,
                        SetIAnimationStateNetworkProvider)
ORVANE_MODULE_INTERFACE(IApplication, GetIApplication, SetIApplication)
ORVANE_MODULE_INTERFACE(IAudio, GetIAudio, SetIAudio)
ORVANE_MODULE_INTERFACE(IClusterRenderer, GetIClusterRenderer, SetIClusterRenderer)
ORVANE_MODULE_INTERFACE(IEnlighten, GetIEnlighten, SetIEnlighten)
ORVANE_MODULE_INTERFACE(IIMGUI, GetIIMGUI, SetIIMGUI)
ORVANE_MODULE_INTERFACE(IParticleSystem, GetIParticleSystem, SetIParticleSystem)
ORVANE_MODULE_INTERFACE(IPhysics, GetIPhysics, SetIPhysics)
ORVANE_MODULE_INTERFACE(IPhysics2D, GetIPhysics2D, SetIPhysics2D)
ORVANE_MODULE_INTERFACE(IRaycast, GetRaycastInterface, SetRaycastInterface)
ORVANE_MODULE_INTERFACE(ITerrainManager, GetITerrainManager, SetITerrainManager)
ORVANE_MODULE_INTERFACE(ITerrainPhysics, GetITerrainPhysics, SetITerrainPhysics)
ORVANE_MODULE_INTERFACE(IUmbra, GetIUmbra, SetIUmbra)
ORVANE_MODULE_INTERFACE(IVRDevice, GetIVRDevice, SetIVRDevice)
namespace TextRendering
{
// Expanded inside TextRendering because the interface type and both accessors are declared in that
// namespace. At global scope the unqualified ITextRendering would not be found, and the functions
// would not be the ones the header declares.
ORVANE_MODULE_INTERFACE(ITextRendering, GetITextRendering, SetITextRendering)
} // namespace TextRendering

#undef ORVANE_MODULE_INTERFACE

namespace
{
// Nothing reads the multiplayer transport's interface; it is only held.
INetwork* s_INetwork = nullptr;
} // namespace

// Written out by hand because the macro would also define a getter, and the header declares none
// for this interface.
void SetINetwork(INetwork* network)
{
    // Replaces whatever was held without deleting it; null clears it.
    s_INetwork = network;
}
