/*
 * Turns JSON descriptions into animation records in two steps, parsing into a fixture and filling
 * the record from that. A failed parse skips the fill, so the clip or controller is left
 * untouched.
 */
#include "tools/content-builder/AnimatorRecords.h"

#include "tools/animfixtures/AnimDescriptions.h"

bool FillGenericClipFromDescription(const rapidjson::Value& description, AnimationClip& clip, std::string& error)
{
    GenericClipFixture fixture;
    return GenericClipFixtureFromJson(description, fixture, error) && FillGenericClip(fixture, clip, error);
}

bool FillAnimatorControllerFromDescription(const rapidjson::Value& description, AnimatorController& controller,
                                           std::string& error)
{
    ControllerFixture fixture;
    return ControllerFixtureFromJson(description, fixture, error) && FillAnimatorController(fixture, controller, error);
}
