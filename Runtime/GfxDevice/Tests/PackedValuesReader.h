#pragma once
// Test helper: reads a packed parameter buffer back in the order it was written. A read past
// the end fails the test and gives zeros, so a short buffer never reads out of bounds.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

struct PackedValuesReader
{
    const std::vector<unsigned char>& bytes;
    size_t at = 0;

    int32_t Int()
    {
        int32_t value = 0;
        Read(&value, sizeof(value));
        return value;
    }
    std::vector<float> Floats(int count)
    {
        std::vector<float> values(static_cast<size_t>(count));
        Read(values.data(), sizeof(float) * values.size());
        return values;
    }
    GfxTextureParam Texture()
    {
        GfxTextureParam record;
        Read(&record, sizeof(record));
        return record;
    }

private:
    void Read(void* out, size_t size)
    {
        EXPECT_LE(at + size, bytes.size());
        if (at + size <= bytes.size())
            std::memcpy(out, bytes.data() + at, size);
        at += size;
    }
};
