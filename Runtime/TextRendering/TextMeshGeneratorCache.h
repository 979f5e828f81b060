#pragma once
// The text-mesh generator caches of the text-rendering module. Object clean-up flushes them
// before any font or material is deleted, so no cached mesh outlives what it was made from.
void TMGenFlush();
