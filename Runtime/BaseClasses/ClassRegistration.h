#pragma once
// The engine's class registration: one function that lists every core class's
// registration, and the module classes after them.
void RegisterAllClassesIPhone();
void RegisterAllClasses();
