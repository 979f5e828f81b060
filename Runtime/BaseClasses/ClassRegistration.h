#pragma once
// The engine's class registration: one function that lists every core class's
// registration, and the module classes after them.
void RegisterAllClassesIPhone();
void RegisterAllClasses();

// What a module's class registration is handed; it carries nothing yet.
class ClassRegistrationContext
{
};

// Engine start-up's class step: the registry tables, every core class (then the extra
// registrations, when given) and the registry built from them.
void RegisterAndInitializeAllClasses(void (*extraRegistration)() = nullptr);
// Field renames registered for a base class reach every class derived from it (after the
// registry is built).
void InstallDerivedClassNames();

// The object model's share of engine start-up, in start-up order: registry tables, message
// identifiers, class registration (plus extra registrations, when given), the registry,
// message IDs, the manager context's classes, the initialise and post-initialise hooks and
// the message dispatch tables. beforeClassInitialization, when given, runs where start-up
// initialises the modules: after the manager context, before the classes' hooks.
void InitializeObjectModel(void (*extraRegistration)() = nullptr, void (*beforeClassInitialization)() = nullptr);
