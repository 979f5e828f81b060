/*
 * Checks how the managed runtime finds classes, images and assemblies: by C++ type, by namespace
 * and name, by file path and by simple assembly name. The fixture registers the engine assembly
 * and a script image, then the tests declare classes through ManagedClassBuilder and query them
 * through the Mono C functions. Those registrations live outside the fixture, so a reset runs
 * before and after each test.
 */
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoAssembly.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace
{
class MonoAssemblyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reset must come first, since it drops earlier registrations.
        ResetManagedRuntimeForTests();
        RegisterManagedEngineAssembly();
        m_Scripts = mono_orvane_register_image("Assembly-CSharp.dll");
    }
    void TearDown() override { ResetManagedRuntimeForTests(); }

    MonoImage* m_Scripts = nullptr;
};

struct MappedType
{
    int value = 0;
};

// Lookups by C++ type are cached per thread; a reset must not leave the old class behind, and
// a type that was not mapped when first asked for is found once it is.
TEST_F(MonoAssemblyTest, TheClassOfACppTypeFollowsResetsAndLaterMappings)
{
    // This miss comes before the mapping on purpose: if the thread remembered it as final, the
    // lookup after the builder would still return null.
    EXPECT_EQ(mono_orvane_class_for_cpp_type(typeid(MappedType)), nullptr);
    ManagedClassBuilder(m_Scripts, "Tests", "First").CppType<MappedType>();
    MonoClass* first = mono_class_from_name(m_Scripts, "Tests", "First");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mono_orvane_class_for_cpp_type(typeid(MappedType)), first);
    // Asking again must give the same class when the answer can come from the cache.
    EXPECT_EQ(mono_orvane_class_for_cpp_type(typeid(MappedType)), first);

    ResetManagedRuntimeForTests();
    EXPECT_EQ(mono_orvane_class_for_cpp_type(typeid(MappedType)), nullptr);
    // The test registers a new image after its own reset instead of using m_Scripts again; the old
    // class pointer is only compared from here on, not read.
    MonoImage* image = mono_orvane_register_image("Second.dll");
    ManagedClassBuilder(image, "Tests", "Second").CppType<MappedType>();
    MonoClass* second = mono_class_from_name(image, "Tests", "Second");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(mono_orvane_class_for_cpp_type(typeid(MappedType)), second);
}

// A lookup by name is answered from an index kept as classes are declared: a name asked for
// before its class exists is found once it does, namespaces stay apart, and a generic instance
// never stands for its definition.
TEST_F(MonoAssemblyTest, ALookupByNameFindsClassesDeclaredAfterIt)
{
    EXPECT_EQ(mono_class_from_name(m_Scripts, "Tests", "Late"), nullptr);
    MonoClass* late = ManagedClassBuilder(m_Scripts, "Tests", "Late");
    EXPECT_EQ(mono_class_from_name(m_Scripts, "Tests", "Late"), late);
    EXPECT_EQ(mono_class_from_name(m_Scripts, "Other", "Late"), nullptr);
    MonoClass* other = ManagedClassBuilder(m_Scripts, "Other", "Late");
    EXPECT_NE(other, late);
    EXPECT_EQ(mono_class_from_name(m_Scripts, "Other", "Late"), other);
    EXPECT_EQ(mono_class_from_name(m_Scripts, "Tests", "Late"), late);
    // Joined without a separator, "Tests" and "Late" give the same text as these two pairs, so an
    // index keyed that way would wrongly return the class.
    EXPECT_EQ(mono_class_from_name(m_Scripts, "", "TestsLate"), nullptr);
    EXPECT_EQ(mono_class_from_name(m_Scripts, "TestsLate", ""), nullptr);

    MonoClass* definition = ManagedClassBuilder(m_Scripts, "Tests", "Box`1").GenericDefinition();
    // The instance is made after its definition, so an index in which the newest entry wins would
    // return the instance here.
    MonoClass* instance = ManagedClassBuilder::NewGenericInstance(m_Scripts, definition);
    EXPECT_NE(instance, definition);
    EXPECT_EQ(mono_class_from_name(m_Scripts, "Tests", "Box`1"), definition);

    std::vector<MonoClass*> many;
    // Each name comes from a temporary string that is gone after the statement, so the lookups
    // below need the registry to hold its own copy.
    for (int i = 0; i < 300; ++i)
        many.push_back(ManagedClassBuilder(m_Scripts, "Tests.Many", ("C" + std::to_string(i)).c_str()));
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(mono_class_from_name(m_Scripts, "Tests.Many", ("C" + std::to_string(i)).c_str()), many[size_t(i)])
            << i;
    // The loop stops at C299, so this is the first name of the series with no class.
    EXPECT_EQ(mono_class_from_name(m_Scripts, "Tests.Many", "C300"), nullptr);
}

// The path picks the module, with either kind of slash; the two bytes are no real image, yet data
// must not be null.
TEST_F(MonoAssemblyTest, AFileOpensTheLinkedModuleOfItsFileName)
{
    const char bytes[] = "MZ";
    struct Case
    {
        const char* path;
        const char* data;
        // The expected image; null means the open must fail.
        MonoImage* image;
    } cases[] = {
        {"/data/Managed/Assembly-CSharp.dll", bytes, m_Scripts},
        {"C:\\data\\Managed\\Assembly-CSharp.dll", bytes, m_Scripts},
        {"/data/Managed/Assembly-CSharp", bytes, nullptr}, // the module's name is no file name
        {"/data/Managed/Unlinked.dll", bytes, nullptr},
        {"/data/Managed/Assembly-CSharp.dll", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        // Starts as OK, so the failing cases pass only if the call writes the error itself.
        MonoImageOpenStatus status = MONO_IMAGE_OK;
        MonoImage* image = mono_image_open_from_data_with_name(c.data, 2, true, &status, false, c.path);
        EXPECT_EQ(image, c.image) << c.path;
        EXPECT_EQ(status, c.image != nullptr ? MONO_IMAGE_OK : MONO_IMAGE_IMAGE_INVALID) << c.path;
        // Failed cases go on with a null image, so loading, reading the image back and closing
        // must all accept it.
        MonoAssembly* assembly = mono_assembly_load_from_full(image, c.path, &status, false);
        EXPECT_EQ(mono_assembly_get_image(assembly), c.image) << c.path;
        // The second case expects m_Scripts again after the first has closed it, so closing must
        // leave the linked module registered.
        mono_image_close(image);
    }
}

// The simple name is the text before the first comma, without surrounding spaces: "  OrvaneEngine
// " finds OrvaneEngine.dll, while a name that includes the extension finds nothing.
TEST_F(MonoAssemblyTest, LoadedAssembliesAreFoundByTheirSimpleName)
{
    struct Case
    {
        const char* name;
        MonoImage* image;
    } cases[] = {
        {"Assembly-CSharp", m_Scripts},
        {"Assembly-CSharp, Version=0.0.0.0, Culture=neutral", m_Scripts},
        {"  OrvaneEngine ", mono_orvane_image_loaded("OrvaneEngine.dll")},
        {"Assembly-CSharp.dll", nullptr},
        {"Unlinked", nullptr},
    };
    for (const Case& c : cases)
    {
        MonoAssemblyName* name = mono_assembly_name_new(c.name);
        ASSERT_NE(name, nullptr) << c.name;
        EXPECT_EQ(mono_assembly_get_image(mono_assembly_loaded(name)), c.image) << c.name;
        mono_assembly_name_free(name);
    }
    EXPECT_EQ(mono_assembly_name_new(""), nullptr);
    // Nothing is left before the comma once trimmed, so no name is made; "Unlinked" above does
    // give a name, which then matches no assembly.
    EXPECT_EQ(mono_assembly_name_new(" , Version=1"), nullptr);
    EXPECT_EQ(mono_assembly_name_new(nullptr), nullptr);
}

TEST_F(MonoAssemblyTest, EngineDescriptorsNeverReplaceARegisteredClassOrMethod)
{
    MonoImage* engine = mono_orvane_image_loaded("OrvaneEngine.dll");
    // Taken before the descriptors run, so the pointer shows whether they put another class in its
    // place.
    MonoClass* ownCamera = ManagedClassBuilder(engine, "OrvaneEngine", "Camera");
    RegisterManagedEngineAssemblyDescriptors(engine);
    RegisterManagedEngineAssemblyDescriptors(engine); // a second pass adds nothing
    EXPECT_EQ(mono_class_from_name(engine, "OrvaneEngine", "Camera"), ownCamera);
    int fireOnPreCull = 0;
    // A null iterator starts the walk; each call advances it until null is returned.
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(ownCamera, &iterator))
        fireOnPreCull += std::string(mono_method_get_name(method)) == "FireOnPreCull";
    // Zero would mean the method is missing, two that the second pass added it again.
    EXPECT_EQ(fireOnPreCull, 1);
    EXPECT_NE(mono_class_from_name(engine, "OrvaneEngine.SocialPlatforms.GameCenter", "GcScoreData"), nullptr);
    EXPECT_EQ(mono_class_from_name(engine, "OrvaneEngine", "WWW"), nullptr);
}
} // namespace
