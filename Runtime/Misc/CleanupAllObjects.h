#pragma once
// The destruction of every object at engine shut-down, in an order that lets scene objects
// tell their components and scripts first, keeps managers alive while the rest goes, and
// deletes the player settings last (its slot 0 is emptied, so nothing can fetch it dangling).

void CleanupAllObjects();
