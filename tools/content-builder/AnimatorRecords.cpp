#include "tools/content-builder/AnimatorRecords.h"

#include "tools/animfixtures/AnimFixtures.h"

namespace
{
// The member's number, text or flag, or the fallback when absent; false when present with
// another type.
bool Number(const rapidjson::Value& object, const char* name, float& out)
{
    if (!object.HasMember(name))
        return true;
    if (!object[name].IsNumber())
        return false;
    out = object[name].GetFloat();
    return true;
}

bool Integer(const rapidjson::Value& object, const char* name, int& out)
{
    if (!object.HasMember(name))
        return true;
    if (!object[name].IsInt())
        return false;
    out = object[name].GetInt();
    return true;
}

bool Text(const rapidjson::Value& object, const char* name, std::string& out)
{
    if (!object.HasMember(name))
        return true;
    if (!object[name].IsString())
        return false;
    out = object[name].GetString();
    return true;
}

bool Flag(const rapidjson::Value& object, const char* name, bool& out)
{
    if (!object.HasMember(name))
        return true;
    if (!object[name].IsBool())
        return false;
    out = object[name].GetBool();
    return true;
}

// The member's list of objects (none when absent); false when present as anything else.
const rapidjson::Value* List(const rapidjson::Value& object, const char* name, bool& ok)
{
    if (!object.HasMember(name))
        return nullptr;
    const rapidjson::Value& list = object[name];
    ok = ok && list.IsArray();
    if (!ok)
        return nullptr;
    for (const rapidjson::Value& item : list.GetArray())
        ok = ok && item.IsObject();
    return ok ? &list : nullptr;
}

bool ReadKeys(const rapidjson::Value& curve, GenericCurveFixture& out)
{
    if (!curve.HasMember("keys") || !curve["keys"].IsArray())
        return false;
    for (const rapidjson::Value& key : curve["keys"].GetArray())
    {
        if (!key.IsArray() || key.Size() != 2 || !key[0].IsNumber() || !key[1].IsNumber())
            return false;
        out.keys.emplace_back(key[0].GetFloat(), key[1].GetFloat());
    }
    return true;
}
} // namespace

bool FillGenericClipFromDescription(const rapidjson::Value& description, AnimationClip& clip, std::string& error)
{
    GenericClipFixture fixture;
    bool ok = description.IsObject();
    ok = ok && Number(description, "sampleRate", fixture.sampleRate) && Number(description, "length", fixture.length) &&
         Flag(description, "loop", fixture.loop);
    const rapidjson::Value* curves = ok ? List(description, "curves", ok) : nullptr;
    if (ok && curves != nullptr)
        for (const rapidjson::Value& curve : curves->GetArray())
        {
            GenericCurveFixture made;
            ok = ok && Text(curve, "path", made.path) && Integer(curve, "classID", made.classID) &&
                 Text(curve, "attribute", made.attribute) && ReadKeys(curve, made);
            fixture.curves.push_back(std::move(made));
        }
    if (!ok)
    {
        error = "a generic clip is {\"sampleRate\", \"length\", \"loop\", \"curves\": [{\"path\", \"classID\", "
                "\"attribute\", \"keys\": [[time, value], ...]}]}";
        return false;
    }
    return FillGenericClip(fixture, clip, error);
}

bool FillAnimatorControllerFromDescription(const rapidjson::Value& description, AnimatorController& controller,
                                           std::string& error)
{
    ControllerFixture fixture;
    bool ok = description.IsObject();
    const rapidjson::Value* parameters = ok ? List(description, "parameters", ok) : nullptr;
    const rapidjson::Value* states = ok ? List(description, "states", ok) : nullptr;
    const rapidjson::Value* transitions = ok ? List(description, "transitions", ok) : nullptr;
    if (ok && parameters != nullptr)
        for (const rapidjson::Value& parameter : parameters->GetArray())
        {
            ControllerParameterFixture made;
            ok = ok && Text(parameter, "name", made.name) && Text(parameter, "type", made.type) &&
                 Number(parameter, "value", made.value);
            fixture.parameters.push_back(std::move(made));
        }
    if (ok && states != nullptr)
        for (const rapidjson::Value& state : states->GetArray())
        {
            ControllerStateFixture made;
            ok = ok && Text(state, "name", made.name) && Integer(state, "clip", made.clip) &&
                 Number(state, "speed", made.speed);
            fixture.states.push_back(std::move(made));
        }
    if (ok && transitions != nullptr)
        for (const rapidjson::Value& transition : transitions->GetArray())
        {
            ControllerTransitionFixture made;
            ok = ok && Text(transition, "from", made.from) && Text(transition, "to", made.to) &&
                 Number(transition, "duration", made.duration);
            if (ok && transition.HasMember("exitTime"))
            {
                made.hasExitTime = true;
                ok = Number(transition, "exitTime", made.exitTime);
            }
            const rapidjson::Value* conditions = ok ? List(transition, "conditions", ok) : nullptr;
            if (ok && conditions != nullptr)
                for (const rapidjson::Value& condition : conditions->GetArray())
                {
                    ControllerConditionFixture c;
                    ok = ok && Text(condition, "mode", c.mode) && Text(condition, "parameter", c.parameter) &&
                         Number(condition, "threshold", c.threshold);
                    made.conditions.push_back(std::move(c));
                }
            fixture.transitions.push_back(std::move(made));
        }
    if (!ok)
    {
        error = "an animator controller is {\"parameters\": [{\"name\", \"type\", \"value\"}], \"states\": "
                "[{\"name\", \"clip\", \"speed\"}], \"transitions\": [{\"from\", \"to\", \"duration\", \"exitTime\", "
                "\"conditions\": [{\"mode\", \"parameter\", \"threshold\"}]}]}";
        return false;
    }
    return FillAnimatorController(fixture, controller, error);
}
