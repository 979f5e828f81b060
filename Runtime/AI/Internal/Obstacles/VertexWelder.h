#pragma once
// A spatial hash that merges nearly equal points into one vertex. Cells are ten weld distances
// wide, so a search looks at one to eight cells; each bucket chains its vertices newest first.
// The vertex list belongs to the user: the welder only appends to it.
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cmath>
#include <cstdint>

// A coordinate's cell, truncated toward zero. Far or non-finite coordinates are pinned to a
// range an int holds: converting them directly is undefined, and carving can meet them.
inline int WelderCell(float coordinate, float cellSize)
{
    const float cell = coordinate / cellSize;
    if (!(cell == cell))
        return 0;
    if (cell > 1.0e9f)
        return 1000000000;
    if (cell < -1.0e9f)
        return -1000000000;
    return static_cast<int>(cell);
}

template<int N>
class VertexWelder
{
    static_assert((N & (N - 1)) == 0, "the bucket count is a power of two");

public:
    VertexWelder(dynamic_array<Vector3f>& vertices, float weldDistance)
        : m_WeldDistance(weldDistance), m_Vertices(&vertices), m_Next(kMemTempAlloc)
    {
        Rehash();
    }

    // Forgets every chain and hashes the vertex list anew (after the list was renumbered).
    void Rehash()
    {
        Reset();
        const int count = static_cast<int>(m_Vertices->size());
        m_Next.resize_uninitialized(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            Link(i);
    }

    int Push(const Vector3f& v)
    {
        const int index = static_cast<int>(m_Vertices->size());
        m_Vertices->push_back(v);
        m_Next.push_back(-1);
        Link(index);
        return index;
    }

    int AddUnique(const Vector3f& v)
    {
        const float d = m_WeldDistance;
        const float c = CellSize();
        const float dd = d * d;
        for (int z = WelderCell(v.z - d, c); z <= WelderCell(v.z + d, c); ++z)
            for (int y = WelderCell(v.y - d, c); y <= WelderCell(v.y + d, c); ++y)
                for (int x = WelderCell(v.x - d, c); x <= WelderCell(v.x + d, c); ++x)
                {
                    for (int i = m_Buckets[Bucket(x, y, z)]; i != -1; i = m_Next[static_cast<size_t>(i)])
                    {
                        if (SqrMagnitude(v - (*m_Vertices)[static_cast<size_t>(i)]) < dd)
                            return i;
                    }
                }
        return Push(v);
    }

private:
    float CellSize() const { return 10.0f * m_WeldDistance; }

    static int Bucket(int x, int y, int z)
    {
        const uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u + static_cast<uint32_t>(y) * 0xd8163841u +
                           static_cast<uint32_t>(z) * 0xcb1ab31fu;
        return static_cast<int>(h & static_cast<uint32_t>(N - 1));
    }

    void Link(int index)
    {
        const Vector3f& v = (*m_Vertices)[static_cast<size_t>(index)];
        const float c = CellSize();
        const int bucket = Bucket(WelderCell(v.x, c), WelderCell(v.y, c), WelderCell(v.z, c));
        m_Next[static_cast<size_t>(index)] = m_Buckets[bucket];
        m_Buckets[bucket] = index;
    }

    void Reset()
    {
        m_Next.clear();
        for (int& head : m_Buckets)
            head = -1;
    }

    float m_WeldDistance;
    dynamic_array<Vector3f>* m_Vertices;
    dynamic_array<int32_t> m_Next;
    int32_t m_Buckets[N];
};
