// What the three INI lookup tables share: one instance each, an INI text asset read when the
// instance awakes (synchronously, so the table is ready when Awake returns), and the parsed
// table, absent while the asset could not be read.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/Global/IniParser.h"
#include "scripting-api/ObjectRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace VqGUI::Resource
{
class IniTableResource : public OrvaneEngine::MonoBehaviour
{
public:
    using OnRead = std::function<void(const std::vector<uint8_t>& bytes)>;
    using Reader = std::function<std::optional<std::vector<uint8_t>>(const std::string& name)>;

    void ReadFileFromStreamming(const std::string& name, const OnRead& onRead) { ReadFileFromStream(name, onRead); }
    // onRead is not called when the asset cannot be read.
    void ReadFileFromStream(const std::string& name, const OnRead& onRead);
    const IniParser* Parser() const { return m_Parser.get(); }

    // Tests read the tables' texts from here instead of the bundles.
    static void SetReaderForTests(Reader reader) { s_Reader = std::move(reader); }

protected:
    void LoadTable(const std::string& assetName);
    // The table already in the scene, else a new object under the name holding a new one.
    static MonoObject* FindOrCreate(const std::type_info& type, const char* objectName);

private:
    static inline Reader s_Reader;
    std::unique_ptr<IniParser> m_Parser;
};

// One table class T: its single instance (T::kObjectName names the object made for it) reading
// T::kAsset when it awakes.
template<class T>
class SingleIniTable : public IniTableResource
{
public:
    static T* GetInstance()
    {
        if (!s_Instance)
            s_Instance = OrvaneEngine::ObjectRef<T>(static_cast<T*>(FindOrCreate(typeid(T), T::kObjectName)));
        return s_Instance.GetWrapper();
    }
    void Awake()
    {
        s_Instance = OrvaneEngine::ObjectRef<T>(static_cast<T*>(this));
        LoadTable(T::kAsset);
    }
    void OnDestroy()
    {
        if (s_Instance.GetWrapper() == this)
            s_Instance = OrvaneEngine::ObjectRef<T>();
    }

protected:
    // The tables carry no script namespace.
    static MonoClass* RegisterTable(MonoImage* image, const char* name)
    {
        return ManagedClassBuilder(image, "", name)
            .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
            .template CppType<T>()
            .template Method<&SingleIniTable::Awake>("Awake")
            .template Method<&SingleIniTable::OnDestroy>("OnDestroy");
    }

private:
    // Holds the wrapper, so a destroyed instance reads as none rather than dangling.
    static inline OrvaneEngine::ObjectRef<T> s_Instance;
};
} // namespace VqGUI::Resource
