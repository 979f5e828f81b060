#pragma once
// Deep copies of objects: a game object with its components and children, or a single
// asset-like object. Each source object is written through the ordinary transfer into memory
// and read back into a fresh object of its class; references that point inside the copied
// set are then redirected to the copies, references outside it are kept.
#include "Runtime/Utilities/dynamic_array.h"

#include <utility>

class Object;
struct Vector3f;
struct Quaternionf;

// Source instance ID -> clone instance ID, one sorted array: appended while producing, sorted
// once, then searched by lower bound.
class TempRemapTable
{
public:
    using value_type = std::pair<int, int>;

    TempRemapTable();
    void reserve(size_t count) { m_Pairs.reserve(count); }
    void push_unsorted(int source, int clone) { m_Pairs.push_back(value_type(source, clone)); }
    void sort();
    // The clone of a source ID, or 0 when the ID is not in the table.
    int find(int source) const;
    size_t size() const { return m_Pairs.size(); }
    bool empty() const { return m_Pairs.empty(); }
    const value_type* begin() const { return m_Pairs.begin(); }
    const value_type* end() const { return m_Pairs.end(); }
    void clear() { m_Pairs.clear(); }

private:
    dynamic_array<value_type> m_Pairs;
};

// The clone of the object, named "<name>(Clone)", awake and active; null when a clone could not
// be produced (what was produced is destroyed, the failure logged).
Object* CloneObject(Object& source);
// As CloneObject, with the clone's transform placed at the world position and rotation first.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
// Without the awake step: the caller gets the filled table and awakes the clones itself with
// AwakeAndActivateClonedObjects.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation, TempRemapTable& remap);
void AwakeAndActivateClonedObjects(const TempRemapTable& remap);
