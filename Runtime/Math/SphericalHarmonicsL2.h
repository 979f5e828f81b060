#pragma once
// Order-2 spherical harmonics of ambient and probe lighting: 27 floats, three colour channels
// (red, green, blue) of nine coefficients each, channel-major (coefficient i of channel c is
// float 9c + i). Basis order: constant; y; z; x; xy; yz; 3z² − 1; xz; x² − y².
struct ColorRGBAf;
struct Vector3f;

// Order 1: per channel a constant and three linear terms, float 4c + k.
struct SphericalHarmonicsL1
{
    float sh[12];
};

struct SphericalHarmonicsL2
{
    enum
    {
        kCoefficientCount = 9,
        kColorChannels = 3,
        kFloatCount = kCoefficientCount * kColorChannels
    };

    float sh[kFloatCount];

    static const float kNormalizationConstants[kCoefficientCount];

    float& GetCoefficient(int channel, int index) { return sh[channel * kCoefficientCount + index]; }
    float GetCoefficient(int channel, int index) const { return sh[channel * kCoefficientCount + index]; }

    void SetZero();
    SphericalHarmonicsL2& operator+=(const SphericalHarmonicsL2& other);
    // this += w·other
    void AddWeighted(const SphericalHarmonicsL2& other, float w);
    void AddWeighted(const SphericalHarmonicsL1& other, float w);
    void Expand(const SphericalHarmonicsL1& l1);
    // Adds r, g, b to the constant coefficient of each channel, unscaled.
    void AddAmbientLight(const ColorRGBAf& color);
    // direction must be a unit vector.
    void AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color);

    // Stored as 27 floats "sh[ 0]" to "sh[26]" (one-digit indices padded with a blank).
    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    static constexpr bool MightContainPPtr() { return false; }
    static const char* const kFieldNames[kFloatCount];
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        for (int i = 0; i < kFloatCount; ++i)
            transfer.Transfer(sh[i], kFieldNames[i]);
    }

    bool operator==(const SphericalHarmonicsL2& other) const;
    bool operator!=(const SphericalHarmonicsL2& other) const { return !(*this == other); }
};

static_assert(sizeof(SphericalHarmonicsL2) == 27 * 4, "SphericalHarmonicsL2 is 27 floats");
static_assert(sizeof(SphericalHarmonicsL1) == 12 * 4, "SphericalHarmonicsL1 is 12 floats");
