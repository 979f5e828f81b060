#include "tools/animfixtures/AnimDescriptions.h"

#include <rapidjson/error/en.h>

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

// The member's list of texts (none when absent); false when present as anything else.
bool Texts(const rapidjson::Value& object, const char* name, std::vector<std::string>& out)
{
    if (!object.HasMember(name))
        return true;
    if (!object[name].IsArray())
        return false;
    for (const rapidjson::Value& item : object[name].GetArray())
    {
        if (!item.IsString())
            return false;
        out.emplace_back(item.GetString());
    }
    return true;
}

bool Integers(const rapidjson::Value& object, const char* name, std::vector<int>& out)
{
    if (!object.HasMember(name))
        return true;
    if (!object[name].IsArray())
        return false;
    for (const rapidjson::Value& item : object[name].GetArray())
    {
        if (!item.IsInt())
            return false;
        out.push_back(item.GetInt());
    }
    return true;
}

// A layer's machine: its states, transitions and sub-state machines.
bool ReadMachine(const rapidjson::Value& description, std::vector<ControllerStateFixture>& statesOut,
                 std::vector<ControllerTransitionFixture>& transitionsOut,
                 std::vector<ControllerSubMachineFixture>& subMachinesOut)
{
    bool ok = true;
    const rapidjson::Value* states = List(description, "states", ok);
    const rapidjson::Value* transitions = ok ? List(description, "transitions", ok) : nullptr;
    const rapidjson::Value* subMachines = ok ? List(description, "subMachines", ok) : nullptr;
    if (ok && states != nullptr)
        for (const rapidjson::Value& state : states->GetArray())
        {
            ControllerStateFixture made;
            ok = ok && Text(state, "name", made.name) && Integer(state, "clip", made.clip) &&
                 Number(state, "speed", made.speed) && Number(state, "cycleOffset", made.cycleOffset);
            statesOut.push_back(std::move(made));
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
            transitionsOut.push_back(std::move(made));
        }
    if (ok && subMachines != nullptr)
        for (const rapidjson::Value& machine : subMachines->GetArray())
        {
            ControllerSubMachineFixture made;
            ok = ok && Text(machine, "name", made.name) && Texts(machine, "states", made.states) &&
                 Text(machine, "entry", made.entry) && Text(machine, "exit", made.exit);
            subMachinesOut.push_back(std::move(made));
        }
    return ok;
}
} // namespace

bool GenericClipFixtureFromJson(const rapidjson::Value& description, GenericClipFixture& fixture, std::string& error)
{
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
        error = "a generic clip is {\"sampleRate\", \"length\", \"loop\", \"curves\": [{\"path\", \"classID\", "
                "\"attribute\", \"keys\": [[time, value], ...]}]}";
    return ok;
}

bool ControllerFixtureFromJson(const rapidjson::Value& description, ControllerFixture& fixture, std::string& error)
{
    bool ok = description.IsObject();
    const rapidjson::Value* parameters = ok ? List(description, "parameters", ok) : nullptr;
    const rapidjson::Value* layers = ok ? List(description, "layers", ok) : nullptr;
    const rapidjson::Value* behaviours = ok ? List(description, "behaviours", ok) : nullptr;
    if (ok && parameters != nullptr)
        for (const rapidjson::Value& parameter : parameters->GetArray())
        {
            ControllerParameterFixture made;
            ok = ok && Text(parameter, "name", made.name) && Text(parameter, "type", made.type) &&
                 Number(parameter, "value", made.value);
            fixture.parameters.push_back(std::move(made));
        }
    ok = ok && ReadMachine(description, fixture.states, fixture.transitions, fixture.subMachines);
    if (ok && layers != nullptr)
        for (const rapidjson::Value& layer : layers->GetArray())
        {
            ControllerLayerFixture made;
            ok = ok && Text(layer, "name", made.name) && Number(layer, "weight", made.weight) &&
                 Text(layer, "blending", made.blending) && Text(layer, "mask", made.mask) &&
                 Integer(layer, "syncedLayer", made.syncedLayer) && Integers(layer, "syncedClips", made.syncedClips) &&
                 Flag(layer, "syncedTiming", made.syncedTiming) &&
                 ReadMachine(layer, made.states, made.transitions, made.subMachines);
            fixture.layers.push_back(std::move(made));
        }
    if (ok && behaviours != nullptr)
        for (const rapidjson::Value& behaviour : behaviours->GetArray())
        {
            ControllerBehaviourFixture made;
            ok = ok && Integer(behaviour, "layer", made.layer) && Text(behaviour, "on", made.on);
            fixture.behaviours.push_back(std::move(made));
        }
    if (!ok)
        error = "an animator controller is {\"parameters\": [{\"name\", \"type\", \"value\"}], \"states\": "
                "[{\"name\", \"clip\", \"speed\", \"cycleOffset\"}], \"transitions\": [{\"from\", \"to\", "
                "\"duration\", \"exitTime\", \"conditions\": [{\"mode\", \"parameter\", \"threshold\"}]}], \"subMachines\": [{\"name\", "
                "\"states\", \"entry\", \"exit\"}], \"layers\": [{\"name\", \"weight\", \"blending\", \"mask\", "
                "\"syncedLayer\", \"syncedClips\", \"syncedTiming\", \"states\", \"transitions\", \"subMachines\"}], "
                "\"behaviours\": [{\"layer\", \"on\"}]}";
    return ok;
}

bool ParseControllerDescription(const std::string& text, ControllerFileFixture& out, std::string& error)
{
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError())
    {
        error = std::string("the description is no JSON: ") + rapidjson::GetParseError_En(document.GetParseError()) +
                " at byte " + std::to_string(document.GetErrorOffset());
        return false;
    }
    ControllerFileFixture made;
    bool ok = document.IsObject() && Text(document, "name", made.name);
    if (ok && document.HasMember("clips"))
    {
        ok = document["clips"].IsArray() && document["clips"].Size() <= kFixtureMaxClips;
        for (rapidjson::SizeType i = 0; ok && i < document["clips"].Size(); ++i)
        {
            const rapidjson::Value& clip = document["clips"][i];
            std::pair<std::string, GenericClipFixture> named;
            if (clip.IsString())
            {
                named.first = clip.GetString();
                if (!FixtureClipNamed(named.first, named.second))
                {
                    error = "no fixture clip is named \"" + named.first + "\" (Idle, Wave or Bow)";
                    return false;
                }
            }
            else if (!clip.IsObject() || !clip.HasMember("name") || !clip["name"].IsString() ||
                     !GenericClipFixtureFromJson(clip, named.second, error))
            {
                if (error.empty())
                    error = "a clip is a fixture clip's name or a generic clip with a \"name\"";
                return false;
            }
            else
                named.first = clip["name"].GetString();
            made.clips.push_back(std::move(named));
        }
    }
    if (!ok)
    {
        error = "a description is {\"name\", \"clips\": [at most " + std::to_string(kFixtureMaxClips) +
                " clips], and the controller's members}";
        return false;
    }
    if (!ControllerFixtureFromJson(document, made.controller, error))
        return false;
    out = std::move(made);
    return true;
}
