#pragma once
// ScriptMapper: the registry that maps shader names to shader objects, a global settings
// manager filled from its stored "m_Shaders"; and the lookup of a shader by name, through a
// baked shader's own dependency list or through the registry, with the table of old names.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <map>
#include <string>
#include <vector>

class Shader;

// Objects by name: objectToName is stored, nameToObject rebuilt from it after every read.
template<class T>
class NameToObjectMap
{
public:
    using ObjectToName = std::map<PPtr<T>, std::string>;
    using NameToObject = std::multimap<std::string, PPtr<T>>;

    static const char* GetTypeString() { return "NameToObjectMap"; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr bool AllowTransferOptimization() { return false; }

    // The first live entry of that name; a later live one replaces it unless it is hidden and
    // not saved (hide flags containing 0x3D).
    T* Find(const std::string& name) const;
    void Add(T* object, const std::string& name);
    void Rebuild();
    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    ObjectToName m_ObjectToName;
    NameToObject m_NameToObject;
};

class ScriptMapper : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(ScriptMapper, GlobalGameManager, 94, "ScriptMapper")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    ScriptMapper(MemLabelIdentifier label, ObjectCreationMode mode);

    // The shader of that name, else of its current name when it is an old one; else null.
    Shader* FindShader(const std::string& name) const;
    void AddShader(Shader* shader, const std::string& name) { m_Shaders.Add(shader, name); }
    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }
    const NameToObjectMap<Shader>& GetShaders() const { return m_Shaders; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    NameToObjectMap<Shader> m_Shaders;
    bool m_PreloadShaders = false;
};

// Null while there is none.
ScriptMapper& GetScriptMapper();
ScriptMapper* GetScriptMapperPtr();

// The current name of an old shader name (compared byte for byte), or null.
const char* GetNonLegacyShaderName(const std::string& name);

// The shader of that name: with useDependencies through the dependency list only, else through
// the registry (the found shader then joins dependencies once). The found shader is parsed.
Shader* FindPrismelShader(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool useDependencies);

void RegisterClass_ScriptMapper();
