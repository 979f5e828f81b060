#pragma once
// The optional modules whose operations their own modules define: the core only holds
// and hands out the one instance each module installs when it initialises (and removes
// when it cleans up).
class IAnimation;
class IAnimationStateNetworkProvider;
class IEnlighten;
class IIMGUI;
class INetwork;
class IParticleSystem;
class IPhysics2D;
class ITerrainManager;
class ITerrainPhysics;
class IUmbra;
namespace TextRendering
{
class ITextRendering;
}

IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* animation);
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider);
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* enlighten);
IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* imgui);
// Nothing reads the multiplayer transport's interface.
void SetINetwork(INetwork* network);
IParticleSystem* GetIParticleSystem();
void SetIParticleSystem(IParticleSystem* particleSystem);
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* physics2D);
ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* terrainManager);
ITerrainPhysics* GetITerrainPhysics();
void SetITerrainPhysics(ITerrainPhysics* terrainPhysics);
IUmbra* GetIUmbra();
void SetIUmbra(IUmbra* umbra);
namespace TextRendering
{
ITextRendering* GetITextRendering();
void SetITextRendering(ITextRendering* textRendering);
} // namespace TextRendering
