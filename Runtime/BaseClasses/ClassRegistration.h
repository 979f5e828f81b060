#pragma once
// The engine's class registration: one function that lists every core class's
// registration, and the module classes after them.
void RegisterAllClassesIPhone();
void RegisterAllClasses();

// The object model's share of engine start-up, in start-up order: registry tables, message
// identifiers, class registration (plus extra registrations, when given), the registry,
// message IDs, the manager context's classes, the initialise and post-initialise hooks and
// the message dispatch tables.
void InitializeObjectModel(void (*extraRegistration)() = nullptr);
