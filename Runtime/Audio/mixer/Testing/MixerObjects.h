/*
 * MakeMixer builds the constant in the mixer's own allocator, attaches group and snapshot objects,
 * and only then checks and awakens the mixer, so the caller gets it ready for use. Group objects
 * carry the same GUIDs as the constant, which ties each object to its data. No destructor deletes
 * the objects, so the owner has to call DeleteAll.
 */
#pragma once
// Loaded mixers for tests: a mixer over a design's constant, one group object per group (linked
// to its parent as designed), one snapshot object per snapshot. The objects made are deleted,
// newest first, by DeleteAll.
#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/AudioMixerGroup.h"
#include "Runtime/Audio/AudioMixerSnapshot.h"
#include "Runtime/Audio/mixer/Testing/MixerConstantBuilder.h"
#include "Runtime/BaseClasses/BaseObject.h"

#include <map>
#include <vector>

namespace audio
{
namespace mixer
{
class MixerObjects
{
public:
    template<class T>
    T& Produce(const char* name)
    {
        T* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemAudio, kCreateObjectDefault));
        object->SetName(name);
        m_Made.push_back(object);
        return *object;
    }
    AudioMixer& MakeMixer(const char* name, const MixerDesign& design)
    {
        AudioMixer& mixer = Produce<AudioMixer>(name);
        mixer.SetConstant(BuildMixerConstant(design, mixer.GetAllocator()));
        std::vector<AudioMixerGroup*> groups;
        for (size_t g = 0; g < design.groups.size(); ++g)
        {
            AudioMixerGroup& group = Produce<AudioMixerGroup>(design.groups[g].name.c_str());
            group.SetGroupID(MixerDesign::GroupGUID(static_cast<uint32_t>(g)));
            group.SetAudioMixer(&mixer);
            // The vector holds just the groups made so far, so a parent must stand before its
            // children in the design. The master's -1 skips the link.
            if (design.groups[g].parent >= 0)
                groups[design.groups[g].parent]->GetChildren().push_back(PPtr<AudioMixerGroup>(&group));
            groups.push_back(&group);
        }
        m_Groups[&mixer] = groups;
        mixer.SetMasterGroup(groups[0]);
        for (const MixerDesign::Snapshot& s : design.snapshots)
        {
            AudioMixerSnapshot& snapshot = Produce<AudioMixerSnapshot>(s.name.c_str());
            snapshot.SetAudioMixer(&mixer);
            mixer.GetSnapshots().push_back(PPtr<AudioMixerSnapshot>(&snapshot));
        }
        mixer.CheckConsistency();
        mixer.AwakeFromLoad(kDefaultAwakeFromLoad);
        return mixer;
    }
    // The mixer must come from MakeMixer and g must be within its groups; neither is checked.
    AudioMixerGroup& Group(AudioMixer& mixer, size_t g) { return *m_Groups[&mixer][g]; }
    void DeleteAll()
    {
        // Going backwards deletes the snapshots and groups before the mixer they point to, since
        // the mixer was made first.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            delete_object_internal(*it);
        m_Made.clear();
        m_Groups.clear();
    }

private:
    std::vector<Object*> m_Made;
    std::map<AudioMixer*, std::vector<AudioMixerGroup*>> m_Groups;
};
} // namespace mixer
} // namespace audio
