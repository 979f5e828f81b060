/*
 * Runs the object model's start-up: it gathers a registration callback for each listed class, has
 * the class registry built from them, and then runs the classes' hooks. InitializeObjectModel
 * drives the whole sequence, and RegisterAndInitializeAllClasses is its first step, ending once
 * the registry exists. Later steps look up class IDs, names and derived classes in that registry,
 * so they can't move ahead of it. State passes between the steps through the static tables of
 * Object and the managers rather than through arguments. The two optional function pointers let a
 * caller add classes or run module set-up at fixed points.
 */
#include "Runtime/BaseClasses/ClassRegistration.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Director/Core/DirectorPlayer.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/LightProbeGroup.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/GpuPrograms/ShaderVariantCollection.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/WindZone.h"

// The core classes in their registration order. Classes of modules that are not built yet
// register when they land; the order only fills the callback table, the registry itself is
// built in class-ID order.
void RegisterAllClassesIPhone()
{
    // A class may stand ahead of its base in this list: GameObject comes first, while
    // EditorExtension, the base of game objects, comes ninth. That works because the calls leave
    // callbacks to be run later, and the RegisterClass that the registration macro generates
    // registers the base first when ClassIDToRTTI doesn't find it.
    RegisterClass_GameObject();
    RegisterClass_Component();
    RegisterClass_Behaviour();
    RegisterClass_LevelGameManager();
    RegisterClass_Transform();
    RegisterClass_RectTransform();
    RegisterClass_GlobalGameManager();
    RegisterClass_GameManager();
    RegisterClass_EditorExtension();
    RegisterClass_Texture();
    RegisterClass_Texture2D();
    RegisterClass_Mesh();
    RegisterClass_TagManager();
    RegisterClass_PreloadData();
    RegisterClass_NamedObject();
    // The clip asset; the animation module's own registration takes these over when it exists.
    RegisterClass_Motion();
    RegisterClass_AnimationClip();
    RegisterClass_Animator();
    RegisterClass_Animation();
    RegisterClass_RuntimeAnimatorController();
    RegisterClass_AnimatorController();
    RegisterClass_AnimatorOverrideController();
    RegisterClass_Avatar();
    RegisterClass_TimeManager();
    RegisterClass_DelayedCallManager();
    RegisterClass_InputManager();
    RegisterClass_PlayerSettings();
    RegisterClass_BuildSettings();
    RegisterClass_TextAsset();
    RegisterClass_MonoScript();
    RegisterClass_MonoBehaviour();
    RegisterClass_MonoManager();
    RegisterClass_RuntimeInitializeOnLoadManager();
    RegisterClass_ResourceManager();
    RegisterClass_AssetBundle();
    RegisterClass_AssetBundleManifest();
    RegisterClass_Shader();
    RegisterClass_CGProgram();
    RegisterClass_ScriptMapper();
    RegisterClass_QualitySettings();
    RegisterClass_ComputeShader();
    RegisterClass_ShaderVariantCollection();
    RegisterClass_RenderTexture();
    RegisterClass_Sprite();
    RegisterClass_Cubemap();
    RegisterClass_Camera();
    RegisterClass_GraphicsSettings();
    RegisterClass_SceneSettings();
    RegisterClass_OcclusionPortal();
    RegisterClass_OcclusionArea();
    RegisterClass_Texture3D();
    RegisterClass_SparseTexture();
    RegisterClass_Renderer();
    RegisterClass_Halo();
    RegisterClass_HaloLayer();
    RegisterClass_Flare();
    RegisterClass_LensFlare();
    RegisterClass_FlareLayer();
    RegisterClass_Projector();
    RegisterClass_GUIElement();
    RegisterClass_GUILayer();
    RegisterClass_GUITexture();
    RegisterClass_LODGroup();
    RegisterClass_SkinnedMeshRenderer();
    RegisterClass_MeshRenderer();
    RegisterClass_MeshFilter();
    RegisterClass_Light();
    RegisterClass_RenderSettings();
    RegisterClass_LightProbes();
    RegisterClass_LightmapSettings();
    RegisterClass_LightProbeGroup();
    RegisterClass_SpriteRenderer();
    RegisterClass_LineRenderer();
    RegisterClass_TrailRenderer();
    RegisterClass_BillboardAsset();
    RegisterClass_BillboardRenderer();
    RegisterClass_Skybox();
    RegisterClass_ReflectionProbe();
    RegisterClass_TerrainData();
    RegisterClass_WindZone();
    RegisterClass_SpeedTreeWindAsset();
    RegisterClass_Tree();
    RegisterClass_Terrain();
    RegisterClass_DirectorPlayer();
    RegisterClass_NetworkView();
    RegisterClass_NetworkManager();
    RegisterClass_MasterServerInterface();
}

namespace
{
// Field renames registered "in derived types" land under every concrete class below the base.
void ForEachNonAbstractDerivedClassName(const char* baseClassName, void (*each)(const char*, void*), void* user)
{
    // The name is resolved through the registry, so the answer is useful only after
    // InitializeAllClasses has run.
    const ClassIDType base = Object::StringToClassID(baseClassName);
    // The test is for negative values because 0 is a valid ID: it belongs to Object, the root
    // class.
    if (base < 0) // not a registered class: keep the rename under the name given
    {
        each(baseClassName, user);
        return;
    }
    // Passing true leaves abstract classes out, since no object has an abstract class as its own
    // type. A registered base with no concrete class below it gives an empty list, and then the
    // callback isn't called at all, unlike the unregistered case above.
    dynamic_array<ClassIDType> derived;
    Object::FindAllDerivedClasses(base, derived, true);
    for (ClassIDType classID : derived)
        each(Object::ClassIDToString(classID), user);
}
} // namespace

void RegisterAllClasses()
{
    RegisterAllClassesIPhone();
}

void RegisterAndInitializeAllClasses(void (*extraRegistration)())
{
    // The tables have to exist before the registrations below write to them.
    BaseObjectManager::StaticInitialize();
    MessageIdentifier::StaticInitialize();
    RegisterAllClasses();
    // Extra classes have to be added before the registry is built. Callbacks added after
    // InitializeAllClasses would miss the pass that turns them into registry entries.
    if (extraRegistration != nullptr)
        extraRegistration();
    // Runs the collected callbacks in class-ID order, so a base can have a higher ID than a class
    // derived from it: GameObject is 1 and EditorExtension 18. The base check in each generated
    // RegisterClass covers that case.
    Object::InitializeAllClasses();
}

void InstallDerivedClassNames()
{
    // Hands over a function and not a finished list, so the derived classes are looked up in the
    // registry each time the function is called.
    SetDerivedClassNamesFunction(&ForEachNonAbstractDerivedClassName);
}

void InitializeObjectModel(void (*extraRegistration)(), void (*beforeClassInitialization)())
{
    // Everything below relies on the registry this call builds, so it stays first.
    RegisterAndInitializeAllClasses(extraRegistration);
    Orvane::GameObject::InitializeMessageIdentifiers();
    ManagerContextInitializeClasses();
    // Installed ahead of the class hooks, so a rename that a hook registers for a base class can
    // already be spread to the derived classes.
    InstallDerivedClassNames();
    // The last point at which a caller can prepare something the class hooks need. The registry
    // and the manager context's classes are ready here, but no initialise hook has been run by
    // this function yet.
    if (beforeClassInitialization != nullptr)
        beforeClassInitialization();
    // The hooks run in two passes. The post-initialise pass starts only after the first has
    // returned, so a post-initialise hook may use what another class set up in its initialise
    // hook, whatever the order of the two classes.
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    Orvane::GameObject::InitializeMessageHandlers();
}
