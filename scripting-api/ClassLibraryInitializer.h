#pragma once
// ClassLibraryInitializer: the script library's start-up hook, which the engine calls once
// when it has loaded the engine library.
namespace OrvaneEngine
{
struct ClassLibraryInitializer
{
    // Installs the engine's log writer as the runtime's console output.
    static void Init();

    // The class and its method in the engine library.
    static void Register();
};
} // namespace OrvaneEngine
