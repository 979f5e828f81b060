#pragma once
// Colour gradient over [0, 1]: up to 8 colour keys and 8 alpha keys with their own times,
// stored as bytes and 16-bit times and evaluated in integer arithmetic. A plain value: no
// allocation, copying copies everything. Valid (at least two keys of each kind) after
// construction, after setting keys and after reading.
#include "Runtime/Math/Color.h"

#include <cstdint>

// A gradient flattened onto one time axis (colour and alpha key times merged) for evaluating
// many particles: no division per evaluation. A snapshot: rebuild it after the gradient changes.
struct OptimizedGradient
{
    ColorRGBA32 mergedColors[16];
    uint32_t mergedTimes[16];
    uint32_t stepScales[16]; // k >= 1: 16777216 / (time k - time k-1) + 1
    uint32_t mergedCount;

    ColorRGBA32 Evaluate(float time) const;
};

class GradientNEW
{
public:
    enum
    {
        kMaxKeys = 8
    };

    struct ColorKey
    {
        ColorRGBAf color; // alpha ignored
        float time;
    };
    struct AlphaKey
    {
        float alpha;
        float time;
    };

    // Opaque white: two keys of each kind at 0 and 1.
    GradientNEW();

    // Keys beyond the eighth are ignored; fewer than two are completed by validation.
    // Channels and times are clamped to [0, 1]; keys are sorted stably by time.
    void SetColorKeys(const ColorKey* keys, int count);
    void SetAlphaKeys(const AlphaKey* keys, int count);
    void SetKeys(const ColorKey* colorKeys, int colorCount, const AlphaKey* alphaKeys, int alphaCount);

    // At least two keys of that kind: a lone key becomes a constant over [0, 1].
    void ValidateColorKeys();
    void ValidateAlphaKeys();

    ColorRGBA32 Evaluate(float time) const;
    void InitializeOptimized(OptimizedGradient& out) const;

    // Slot i: colour key i in red, green, blue; alpha key i in alpha.
    ColorRGBA32 GetKey(int slot) const { return key[slot]; }
    uint16_t GetColorTime(int slot) const { return ctime[slot]; }
    uint16_t GetAlphaTime(int slot) const { return atime[slot]; }
    int GetNumColorKeys() const { return m_NumColorKeys; }
    int GetNumAlphaKeys() const { return m_NumAlphaKeys; }

    static const char* GetTypeString() { return "GradientNEW"; }

    // TransferFunction offers Transfer(field, name, metaFlags), Align() and IsReading().
    // All 8 slots are transferred whatever the counts. Read counts above 8 would reach past
    // the slots: they are cut to 8 before validation.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kKeyNames[kMaxKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kColorTimeNames[kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                              "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimeNames[kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                              "atime4", "atime5", "atime6", "atime7"};
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(key[i], kKeyNames[i], kMemberMetaFlags);
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(ctime[i], kColorTimeNames[i], kMemberMetaFlags);
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(atime[i], kAlphaTimeNames[i], kMemberMetaFlags);
        transfer.Transfer(m_NumColorKeys, "m_NumColorKeys", kMemberMetaFlags);
        transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys", kMemberMetaFlags);
        transfer.Align();
        if (transfer.IsReading())
            ValidateAfterRead();
    }

private:
    static constexpr int kMemberMetaFlags = 1;

    void ValidateAfterRead();
    ColorRGBA32 EvaluateAtTimeWord(uint32_t time) const;

    ColorRGBA32 key[kMaxKeys];
    uint16_t ctime[kMaxKeys];
    uint16_t atime[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};

// Blends two packed colours by an 8-bit weight (0..256), two channels at a time:
// each channel becomes c0 + floor((c1 - c0) * weight / 256).
ColorRGBA32 BlendGradientColors(ColorRGBA32 c0, ColorRGBA32 c1, uint32_t weight);
