#pragma once
// Scratch room for the points of one shape while it is built: on the stack for the usual
// small outlines, from the temporary allocator beyond that, freed when the builder returns.
#include "Runtime/Utilities/dynamic_array.h"

#include <box2d/b2_math.h>

#include <cstddef>

class PointBuffer2D
{
public:
    static constexpr size_t kStackBlocks = 125; // 16-byte blocks

    // blocks: the caller's size rule for count points, in 16-byte blocks.
    PointBuffer2D(size_t count, size_t blocks) : m_Heap(kMemTempAlloc)
    {
        if (blocks < kStackBlocks)
        {
            m_Data = m_Stack;
            return;
        }
        m_Heap.resize_uninitialized(count);
        m_Data = m_Heap.data();
    }
    PointBuffer2D(const PointBuffer2D&) = delete;
    PointBuffer2D& operator=(const PointBuffer2D&) = delete;

    b2Vec2* Data() { return m_Data; }

private:
    b2Vec2 m_Stack[kStackBlocks * 2];
    dynamic_array<b2Vec2> m_Heap;
    b2Vec2* m_Data = nullptr;
};
