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

// A motion and its children, at most kFixtureMaxMotionDepth levels of blend nodes.
bool ReadMotion(const rapidjson::Value& description, ControllerMotionFixture& out, size_t depth)
{
    bool ok = description.IsObject() && depth <= kFixtureMaxMotionDepth && Integer(description, "clip", out.clip) &&
              Text(description, "blend", out.blend) && Texts(description, "parameters", out.parameters) &&
              Flag(description, "normalized", out.normalized);
    const rapidjson::Value* children = ok ? List(description, "children", ok) : nullptr;
    if (ok && children != nullptr)
        for (const rapidjson::Value& child : children->GetArray())
        {
            ControllerMotionChildFixture made;
            ok = ok && Integer(child, "clip", made.motion.clip) && Number(child, "threshold", made.threshold) &&
                 Text(child, "parameter", made.parameter);
            if (ok && child.HasMember("position"))
            {
                const rapidjson::Value& position = child["position"];
                ok = position.IsArray() && position.Size() == 2 && position[0].IsNumber() && position[1].IsNumber();
                if (ok)
                    made.position[0] = position[0].GetFloat(), made.position[1] = position[1].GetFloat();
            }
            if (ok && child.HasMember("motion"))
                ok = !child.HasMember("clip") && ReadMotion(child["motion"], made.motion, depth + 1);
            out.children.push_back(std::move(made));
        }
    return ok;
}

// Sub-state machines, each followed by the ones inside it (parent named), at most
// kFixtureMaxMachineDepth levels.
bool ReadSubMachines(const rapidjson::Value& description, const std::string& parent, size_t depth,
                     std::vector<ControllerSubMachineFixture>& out)
{
    bool ok = depth <= kFixtureMaxMachineDepth;
    const rapidjson::Value* subMachines = ok ? List(description, "subMachines", ok) : nullptr;
    if (ok && subMachines != nullptr)
        for (const rapidjson::Value& machine : subMachines->GetArray())
        {
            ControllerSubMachineFixture made;
            made.parent = parent;
            ok = ok && Text(machine, "name", made.name) && Texts(machine, "states", made.states) &&
                 Text(machine, "entry", made.entry) && Text(machine, "exit", made.exit);
            if (!ok)
                break;
            const std::string name = made.name;
            out.push_back(std::move(made));
            ok = ReadSubMachines(machine, name, depth + 1, out);
        }
    return ok;
}

// A layer's machine: its states, transitions and sub-state machines.
bool ReadMachine(const rapidjson::Value& description, std::vector<ControllerStateFixture>& statesOut,
                 std::vector<ControllerTransitionFixture>& transitionsOut,
                 std::vector<ControllerSubMachineFixture>& subMachinesOut)
{
    bool ok = true;
    const rapidjson::Value* states = List(description, "states", ok);
    const rapidjson::Value* transitions = ok ? List(description, "transitions", ok) : nullptr;
    if (ok && states != nullptr)
        for (const rapidjson::Value& state : states->GetArray())
        {
            ControllerStateFixture made;
            ok = ok && Text(state, "name", made.name) && Integer(state, "clip", made.clip) &&
                 Number(state, "speed", made.speed) && Number(state, "cycleOffset", made.cycleOffset);
            if (ok && state.HasMember("motion"))
                ok = !state.HasMember("clip") && ReadMotion(state["motion"], made.motion, 0);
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
    return ok && ReadSubMachines(description, "", 0, subMachinesOut);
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
                "[{\"name\", \"clip\", \"motion\", \"speed\", \"cycleOffset\"}], \"transitions\": [{\"from\", \"to\", "
                "\"duration\", \"exitTime\", \"conditions\": [{\"mode\", \"parameter\", \"threshold\"}]}], \"subMachines\": [{\"name\", "
                "\"states\", \"entry\", \"exit\", \"subMachines\"}], \"layers\": [{\"name\", \"weight\", \"blending\", \"mask\", "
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
    if (ok && document.HasMember("clipIDs"))
    {
        ok = document["clipIDs"].IsArray();
        for (rapidjson::SizeType i = 0; ok && i < document["clipIDs"].Size(); ++i)
        {
            ok = document["clipIDs"][i].IsUint();
            if (ok)
                made.clipIDs.push_back(document["clipIDs"][i].GetUint());
        }
    }
    if (!ok)
    {
        error = "a description is {\"name\", \"clips\": [at most " + std::to_string(kFixtureMaxClips) +
                " clips], \"clipIDs\": [unsigned IDs], and the controller's members}";
        return false;
    }
    if (!ControllerFixtureFromJson(document, made.controller, error))
        return false;
    out = std::move(made);
    return true;
}
