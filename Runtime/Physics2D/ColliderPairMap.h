#pragma once
// A pair of colliders as a hash key, the one with the lower instance ID first, so (A, B) and
// (B, A) are one key. Shared by the ignored pairs and the contact records.
#include <sparsehash/dense_hash_map>

#include <cstdint>
#include <functional>
#include <utility>

class Collider2D;

struct ColliderPair
{
    Collider2D* first = nullptr;
    Collider2D* second = nullptr;
    bool operator==(const ColliderPair& other) const { return first == other.first && second == other.second; }
};

// The key of two distinct non-null colliders.
ColliderPair MakeColliderPair(Collider2D* a, Collider2D* b);

// The first four steps of Robert Jenkins' 32-bit integer hash over the first instance ID,
// with the second mixed in after the second step.
inline uint32_t HashColliderInstanceIDs(uint32_t a, uint32_t b)
{
    uint32_t h = a * 4097u + 0x7ED55D16u;
    h = h ^ 0xC761C23Cu ^ (h >> 19) ^ b;
    h = h * 33u + 0x165667B1u;
    h = (h + 0xD3A2646Cu) ^ (h << 9);
    return h;
}

struct ColliderPairHashFunctor
{
    size_t operator()(const ColliderPair& pair) const;
};

// The map's reserved keys: empty (null, null), deleted both pointers all bits set.
ColliderPair ColliderPairEmptyKey();
ColliderPair ColliderPairDeletedKey();

template<class Value>
using ColliderPairMap = google::dense_hash_map<ColliderPair, Value, ColliderPairHashFunctor>;

// A map with its reserved keys set, ready for use.
template<class Value>
void InitializeColliderPairMap(ColliderPairMap<Value>& map)
{
    map.set_empty_key(ColliderPairEmptyKey());
    map.set_deleted_key(ColliderPairDeletedKey());
}
