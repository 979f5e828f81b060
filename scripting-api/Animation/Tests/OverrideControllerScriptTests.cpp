// The override controller's script face: the clip pairs read one per original clip however
// often the controller lists it, and written in order, the later pair for an original winning.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "scripting-api/Animation/AnimationClip.h"
#include "scripting-api/Animation/AnimatorOverrideController.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OverrideControllerScriptTests
{
// Builds bare clips and a controller whose list is idle, walk, walk, jump. Both tests depend on
// those names, their order and the repeated walk: four entries, three distinct clips.
class OverrideControllerScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    ::AnimationClip& Clip(const char* name)
    {
        auto* clip = static_cast<::AnimationClip*>(
            Object::Produce(::AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        clip->SetName(name);
        return *clip;
    }
    // The sample controller listing walk twice.
    AnimatorController& Base()
    {
        auto* base = static_cast<AnimatorController*>(
            Object::Produce(AnimatorController::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        base->SetController(torvik_testing::SampleController(base->GetAllocator()), 0);
        ::AnimationClip& walk = Clip("walk");
        // One walk object is entered twice; two separate clips sharing a name would not test the
        // same thing.
        for (::AnimationClip* clip : {&Clip("idle"), &walk, &walk, &Clip("jump")})
            base->EditAnimationClips().push_back(PPtr<::AnimationClip>(clip));
        // Runs after the controller data and the clip list are filled in, so that waking sees the
        // finished contents.
        base->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *base;
    }
};

TEST_F(OverrideControllerScriptTest, ClipPairsReadOncePerOriginalAndTheLaterPairWins)
{
    AnimatorController& base = Base();
    ScriptRef<OrvaneEngine::AnimatorOverrideController> overrides =
        Scripting::New<OrvaneEngine::AnimatorOverrideController>();
    auto* controller = static_cast<OrvaneEngine::RuntimeAnimatorController*>(Scripting::ScriptingWrapperFor(&base));
    ASSERT_NE(controller, nullptr);
    overrides->set_runtimeAnimatorController(controller);
    EXPECT_EQ(overrides->get_runtimeAnimatorController(), controller);

    std::vector<ScriptRef<OrvaneEngine::AnimationClipPair>> pairs = overrides->get_clips();
    // Four listed clips less the repeated walk. Pairs keep first-seen order, which puts idle at 0
    // and walk at 1.
    ASSERT_EQ(pairs.size(), 3u) << "walk is listed twice";
    EXPECT_EQ(std::string(pairs[1]->originalClip->Native().GetName()), "walk");
    EXPECT_EQ(pairs[1]->overrideClip.Get(), pairs[1]->originalClip.Get()) << "no pair yet: the original";

    OrvaneEngine::AnimationClip* run = OrvaneEngine::AnimationClip::From(&Clip("run"));
    OrvaneEngine::AnimationClip* sprint = OrvaneEngine::AnimationClip::From(&Clip("sprint"));
    std::vector<ScriptRef<OrvaneEngine::AnimationClipPair>> written(2);
    for (size_t i = 0; i < 2; ++i)
    {
        written[i] = Scripting::New<OrvaneEngine::AnimationClipPair>();
        // Both pairs name walk as their original, so they compete for one override and the order
        // of writing decides.
        written[i]->originalClip = pairs[1]->originalClip;
    }
    written[0]->overrideClip = ScriptRef<OrvaneEngine::AnimationClip>(run);
    written[1]->overrideClip = ScriptRef<OrvaneEngine::AnimationClip>(sprint);
    // Pairs are applied from first to last: run is set for walk, then sprint replaces it.
    overrides->set_clips(written);
    EXPECT_EQ(overrides->get_Item("walk"), sprint);
    // Looks up by clip object, where the line above goes by name. No written pair named idle, so
    // it comes back unchanged.
    EXPECT_EQ(overrides->get_Item(pairs[0]->originalClip.Get()), pairs[0]->originalClip.Get())
        << "an original without a pair plays itself";
    EXPECT_EQ(overrides->get_Item("nothing"), nullptr);
    // Sets a single override by the original's name; idle is the first pair, so entry 0 shows it.
    overrides->set_Item("idle", run);
    EXPECT_EQ(overrides->get_clips()[0]->overrideClip.Get(), run);
}

TEST_F(OverrideControllerScriptTest, AControllersClipsAreListedInOrderWithNullForAGoneClip)
{
    AnimatorController& base = Base();
    auto* controller = static_cast<OrvaneEngine::RuntimeAnimatorController*>(Scripting::ScriptingWrapperFor(&base));
    ASSERT_NE(controller, nullptr);
    std::vector<std::string> names;
    // This list, unlike the override pairs, keeps the repeated walk.
    for (const ScriptRef<OrvaneEngine::AnimationClip>& clip : controller->get_animationClips())
        names.push_back(clip->Native().GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"idle", "walk", "walk", "jump"}));
    // Destroys idle, the clip in slot 0, while the controller still lists it. The entry stays and
    // resolves to null, so the count remains 4 and the other clips keep their indexes.
    DestroyObjectHighLevel(static_cast<::AnimationClip*>(base.GetAnimationClips()[0]));
    const std::vector<ScriptRef<OrvaneEngine::AnimationClip>> clips = controller->get_animationClips();
    ASSERT_EQ(clips.size(), 4u);
    EXPECT_EQ(clips[0].Get(), nullptr);
    EXPECT_NE(clips[1].Get(), nullptr);
}
} // namespace OverrideControllerScriptTests
