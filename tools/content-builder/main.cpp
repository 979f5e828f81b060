// content-builder --content DIR --out DIR [--builtin DIR] [--shaders DIR] [--gi DIR]
//   Writes the default content from its JSON sources (one per stored file) under OUT/Data,
//   with the script assembly markers under OUT/Data/Managed; the built-in sources first, and
//   shader records compiled from the shader folder. --gi names gi-precompute's output for
//   level0: its mapping goes into the level and its GI folder beside it.
// content-builder --bundle NAME --out FILE [--lz4|--none] SOURCE.json...
//   Writes an asset bundle archive of the sources, one stored file each, in the given order.
// content-builder --release FILE --package-out DIR --server-out DIR
//   Writes the package's bundles (into a streaming-assets folder) and the update server's tree.
#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/Components/OffMeshLink.h"
#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshSettings.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/AudioMixerGroup.h"
#include "Runtime/Audio/AudioMixerSnapshot.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/DynamicsClasses.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticlesLegacy/ParticlesLegacyModule.h"
#include "Runtime/Physics2D/AnchoredJoint2D.h"
#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/BuoyancyEffector2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/FixedJoint2D.h"
#include "Runtime/Physics2D/FrictionJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/PointEffector2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/RelativeJoint2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/SurfaceEffector2D.h"
#include "Runtime/Physics2D/TargetJoint2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TerrainPhysics/TerrainCollider.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "tools/content-builder/BundleBuilder.h"
#include "tools/content-builder/ContentBuilder.h"
#include "tools/content-builder/UpdateTreeBuilder.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::string content, out, bundle, releaseFile, packageOut, serverOut;
    ContentFolderOptions folderOptions;
    std::vector<std::string> sources;
    BundleBuildOptions options;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--content") == 0 && i + 1 < argc)
            content = argv[++i];
        else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            out = argv[++i];
        else if (std::strcmp(argv[i], "--builtin") == 0 && i + 1 < argc)
            folderOptions.builtinFolder = argv[++i];
        else if (std::strcmp(argv[i], "--shaders") == 0 && i + 1 < argc)
            folderOptions.shaderFolder = argv[++i];
        else if (std::strcmp(argv[i], "--gi") == 0 && i + 1 < argc)
            folderOptions.giFolder = argv[++i];
        else if (std::strcmp(argv[i], "--release") == 0 && i + 1 < argc)
            releaseFile = argv[++i];
        else if (std::strcmp(argv[i], "--package-out") == 0 && i + 1 < argc)
            packageOut = argv[++i];
        else if (std::strcmp(argv[i], "--server-out") == 0 && i + 1 < argc)
            serverOut = argv[++i];
        else if (std::strcmp(argv[i], "--bundle") == 0 && i + 1 < argc)
            bundle = argv[++i];
        else if (std::strcmp(argv[i], "--lz4") == 0)
            options.compression = kCompressionLz4;
        else if (std::strcmp(argv[i], "--none") == 0)
            options.compression = kCompressionNone;
        else
            sources.push_back(argv[i]);
    }
    const bool bundleMode = !bundle.empty();
    const bool releaseMode = !releaseFile.empty();
    if (releaseMode ? (packageOut.empty() || serverOut.empty())
                    : (out.empty() || (bundleMode ? sources.empty() : content.empty())))
    {
        std::fprintf(stderr,
                     "usage: content-builder --content DIR --out DIR [--builtin DIR] [--shaders DIR] [--gi DIR]\n"
                     "       content-builder --bundle NAME --out FILE [--lz4|--none] SOURCE.json...\n"
                     "       content-builder --release FILE --package-out DIR --server-out DIR\n");
        return 2;
    }
    // The built-in resources hold the default font beside the core classes; the global
    // managers hold the audio and the 2D and 3D physics settings; scenes may hold canvases with
    // their render mode, clips, sources, listeners, low-pass filters and reverb zones, rigid
    // bodies with their colliders and constant forces, 2D rigid bodies with their colliders,
    // particle systems with their renderers, navigation settings, agents, obstacles and links;
    // assets may hold materials, physic materials, 2D physics materials, navigation data and mixers
    // with their groups and snapshots.
    InitializeObjectModel(
        []
        {
            RegisterClass_Font();
            RegisterClass_AudioManager();
            RegisterClass_Canvas();
            RegisterClass_AudioClip();
            RegisterClass_AudioBehaviour();
            RegisterClass_AudioListener();
            RegisterClass_AudioSource();
            RegisterClass_AudioFilter();
            RegisterClass_AudioLowPassFilter();
            RegisterClass_AudioReverbZone();
            RegisterClass_AudioMixer();
            RegisterClass_AudioMixerSnapshot();
            RegisterClass_AudioMixerGroup();
            RegisterClass_Material();
            RegisterClass_NavMeshData();
            RegisterClass_NavMeshSettings();
            RegisterClass_NavMeshAgent();
            RegisterClass_NavMeshObstacle();
            RegisterClass_OffMeshLink();
            RegisterClass_Physics2DSettings();
            RegisterClass_Rigidbody2D();
            RegisterClass_PhysicsMaterial2D();
            RegisterClass_Collider2D();
            RegisterClass_BoxCollider2D();
            RegisterClass_CircleCollider2D();
            RegisterClass_EdgeCollider2D();
            RegisterClass_PolygonCollider2D();
            RegisterClass_Joint2D();
            RegisterClass_AnchoredJoint2D();
            RegisterClass_DistanceJoint2D();
            RegisterClass_FrictionJoint2D();
            RegisterClass_HingeJoint2D();
            RegisterClass_RelativeJoint2D();
            RegisterClass_SliderJoint2D();
            RegisterClass_SpringJoint2D();
            RegisterClass_TargetJoint2D();
            RegisterClass_FixedJoint2D();
            RegisterClass_WheelJoint2D();
            RegisterClass_PhysicsUpdateBehaviour2D();
            RegisterClass_ConstantForce2D();
            RegisterClass_Effector2D();
            RegisterClass_AreaEffector2D();
            RegisterClass_BuoyancyEffector2D();
            RegisterClass_PointEffector2D();
            RegisterClass_PlatformEffector2D();
            RegisterClass_SurfaceEffector2D();
            RegisterClass_ParticleSystem();
            RegisterClass_ParticleSystemRenderer();
            RegisterParticlesLegacyClasses();
            RegisterDynamicsClasses();
            RegisterClass_TerrainCollider();
        });
    InitPathNamePersistentManager();
    // Filling a script component looks its script up; the script manager keeps the script
    // caches those lookups make (no script class is found without the scripting runtime).
    SetManagerPtrInContext(ManagerContext::kScriptingManager,
                           Object::Produce(116, 0, kMemBaseObject, kCreateObjectDefault));
    std::string error;
    bool ok = false;
    if (releaseMode)
    {
        FileSystem::Start();
        ok = BuildUpdateTrees(releaseFile, packageOut, serverOut, error);
        FileSystem::Shutdown();
    }
    else if (bundleMode)
    {
        std::vector<std::string> texts;
        ok = true;
        for (const std::string& source : sources)
        {
            texts.emplace_back();
            if (!ReadContentSource(source, texts.back(), error))
            {
                ok = false;
                break;
            }
        }
        if (ok)
        {
            FileSystem::Start();
            ok = BuildBundle(bundle, texts, out, options, error);
            FileSystem::Shutdown();
        }
    }
    else
    {
        ok = BuildContentFolder(content, out, folderOptions, error);
    }
    CleanupPersistentManager();
    if (!ok)
    {
        std::fprintf(stderr, "content-builder: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
