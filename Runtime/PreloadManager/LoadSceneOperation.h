#pragma once
// LoadSceneOperation: loads one scene. The loading thread reads the scene's preload list, its
// shared assets and its own objects; the main thread integrates the assets in slices, waits
// until activation is allowed (one more step after the thread part is done), then activates:
// in single mode it first destroys the previous scenes' objects except those kept across
// loads, then awakens the new objects in order, sets up the scene's settings managers and
// tells the scripts.
#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/SceneManager/OrvaneScene.h"

#include <string>

class LoadSceneOperation : public LoadOperation
{
public:
    LoadSceneOperation(OrvaneScene& scene, const std::string& levelPath, RuntimeSceneManager::LoadingMode mode,
                       bool mustCompleteNextFrame);
    // A scene whose load never completed is removed from the scene manager.
    ~LoadSceneOperation() override;

    void Perform() override;
    bool IntegrateTimeSliced(int budgetMs) override;
    void IntegrateMainThread() override;
    bool GetAllowSceneActivation() override { return m_AllowSceneActivation.load(); }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation.store(allow); }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }

    // Closes the level and shared-assets files unless they are memory or cached files.
    void UnloadStreams(bool);
    void CleanupMemory();

    const AwakeFromLoadQueue& GetAwakeQueue() const { return m_AwakeQueue; }
    OrvaneScene* GetScene() const { return m_Scene; }

private:
    void PlayerLoadSceneFromThread();
    void PostLoadSceneAdditive();
    void CompleteLoadFirstScene();
    void CompleteAwakeSequence();
    void CompletePreloadManagerLoadScene();

    OrvaneScene* m_Scene;
    std::string m_LevelPath;
    std::string m_SharedAssetsPath; // copied: the thread part must not read the scene
    AwakeFromLoadQueue m_AwakeQueue;
    RuntimeSceneManager::LoadingMode m_LoadingMode;
    std::atomic<bool> m_AllowSceneActivation{true};
    bool m_OneFrameDelayDone = false;
    bool m_MustCompleteNextFrame;
};
