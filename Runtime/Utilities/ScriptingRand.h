#pragma once
// The process-wide generator behind the scripts' random numbers, seeded once at start-up
// from the wall-clock time in whole seconds.
class Rand;

Rand& GetScriptingRand();
