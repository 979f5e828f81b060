#pragma once
// The animation playables scripts build graphs of for an animator: the base with its input
// edits, one clip, and a weighted blend. Each makes its own native node through its own internal
// call; the base Playable constructor is told not to make one.
#include "scripting-api/Director/Playable.h"

#include <vector>

namespace OrvaneEngine
{
class AnimationClip;
}

namespace OrvaneEngine::Experimental::Director
{
class AnimationPlayable : public Playable
{
public:
    AnimationPlayable() : AnimationPlayable(true) {}
    explicit AnimationPlayable(bool createNativeNode);

    // The new input's index.
    virtual int AddInput(AnimationPlayable* source);
    virtual bool SetInput(AnimationPlayable* source, int index);
    // Each source to input i, weight 1; inputs left over keep their slot with weight 0.
    virtual bool SetInputs(const std::vector<AnimationPlayable*>& sources);
    virtual bool RemoveInput(int index);
    virtual bool RemoveInput(AnimationPlayable* source);
    virtual bool RemoveAllInputs();

    static void Register();

protected:
    // For the derived classes, which make their own node.
    struct NoNode
    {
    };
    explicit AnimationPlayable(NoNode) : Playable(false) {}
};

// A playable of one clip; it takes no inputs.
class AnimationClipPlayable : public AnimationPlayable
{
public:
    // Without a clip (the script class's default construction).
    AnimationClipPlayable() : AnimationClipPlayable(nullptr) {}
    explicit AnimationClipPlayable(OrvaneEngine::AnimationClip* clip);

    OrvaneEngine::AnimationClip* get_clip() const;
    float get_speed() const;
    void set_speed(float value);

    int AddInput(AnimationPlayable* source) override;
    bool SetInput(AnimationPlayable* source, int index) override;
    bool SetInputs(const std::vector<AnimationPlayable*>& sources) override;
    bool RemoveInput(int index) override;
    bool RemoveInput(AnimationPlayable* source) override;
    bool RemoveAllInputs() override;
};

class AnimationMixerPlayable : public AnimationPlayable
{
public:
    AnimationMixerPlayable() : AnimationMixerPlayable(true) {}
    explicit AnimationMixerPlayable(bool createNativeNode);

    using AnimationPlayable::SetInputs;
    // One new clip playable per clip, in order; a null list raises an argument exception.
    bool SetInputs(const std::vector<OrvaneEngine::AnimationClip*>* clips);
};

// Refusals of input edits on playables that take no script inputs: each logs and fails.
int RefuseAddInput();
bool RefuseSetInput();
bool RefuseRemoveInput();
} // namespace OrvaneEngine::Experimental::Director
