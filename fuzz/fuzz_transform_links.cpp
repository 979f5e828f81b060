// Stored transform links from outside bytes: up to 16 transforms are written and read back, then
// given the links a stored file may hold (each names any parent and up to 7 children among them,
// itself included, repeats allowed) and awakened in a chosen order. Afterwards every parent chain must
// end, every child must name the transform that lists it, once, and every transform with a
// parent must be in that parent's list: destroying the roots then takes every object.
// Input: byte 0 (bits 0-3: the count less one, bit 4: awaken from the last, bits 5-7: the
// first to awaken), then per transform a parent byte (255: none, else taken modulo the count),
// a child-count byte (low 3 bits) and that many child bytes (modulo the count).
#include "FuzzObjectReads.h"
#include "FuzzQuietStart.h"
#include "FuzzRequire.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TransformLinksFuzz
{
using FuzzRequire::Require;

class Bytes
{
public:
    Bytes(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    uint8_t Next() { return m_At < m_Size ? m_Data[m_At++] : 0; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

void CheckLinks(const std::vector<Transform*>& transforms)
{
    for (const Transform* t : transforms)
    {
        size_t steps = 0;
        for (const Transform* up = t->GetParent(); up != nullptr; up = up->GetParent())
            Require(++steps <= transforms.size());
        if (const Transform* parent = t->GetParent())
        {
            int listed = 0;
            for (int i = 0; i < parent->GetChildrenCount(); ++i)
                listed += &parent->GetChild(i) == t ? 1 : 0;
            Require(listed == 1);
        }
        for (int i = 0; i < t->GetChildrenCount(); ++i)
            Require(t->GetChild(i).GetParent() == t);
    }
}
} // namespace TransformLinksFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace TransformLinksFuzz;
    FuzzQuietStart::StartObjectModelOnce();
    if (size < 1)
        return 0;
    Bytes bytes(data, size);
    const uint8_t head = bytes.Next();
    const size_t count = 1 + (head & 15u);

    std::vector<Transform*> transforms;
    std::vector<int> ids;
    for (size_t i = 0; i < count; ++i)
    {
        Orvane::GameObject& go = CreateGameObject("t", "Transform", nullptr);
        transforms.push_back(&go.GetComponentTransform());
        ids.push_back(go.GetInstanceID());
    }
    // Written and read back: the read is what marks the links as stored. The streamed read has no
    // file to resolve references in, so the links a stored file may hold are set after it, as the
    // loader leaves them.
    for (Transform* t : transforms)
    {
        dynamic_array<uint8_t> stored;
        WriteObjectToVector(*t, stored);
        FuzzObjectReads::StreamedRead<false>(*t, stored);
    }
    for (Transform* t : transforms)
    {
        const uint8_t parent = bytes.Next();
        t->GetParentPtrInternal() = parent == 255 ? nullptr : transforms[parent % count];
        t->GetChildrenInternal().clear();
        const int children = bytes.Next() & 7;
        for (int c = 0; c < children; ++c)
            t->GetChildrenInternal().push_back(transforms[bytes.Next() % count]);
    }
    const bool fromLast = (head & 16u) != 0;
    const size_t first = (head >> 5) % count;
    for (size_t k = 0; k < count; ++k)
    {
        const size_t i = fromLast ? (first + count - k) % count : (first + k) % count;
        transforms[i]->AwakeFromLoad(static_cast<AwakeFromLoadMode>(kDidLoadFromDisk | kDidLoadThreaded));
    }
    CheckLinks(transforms);

    std::vector<int> roots;
    for (size_t i = 0; i < count; ++i)
    {
        if (transforms[i]->GetParent() == nullptr)
            roots.push_back(ids[i]);
    }
    Require(!roots.empty());
    for (const int id : roots)
        DestroyObjectHighLevel(Object::IDToPointer(id));
    for (const int id : ids)
        Require(Object::IDToPointer(id) == nullptr);
    return 0;
}
