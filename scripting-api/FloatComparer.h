#pragma once
// FloatComparer: float equality within a tolerance, absolute or relative to the larger of the
// two magnitudes. Any NaN compares unequal. Every value hashes alike, since values that are
// "equal" need not be identical.
namespace OrvaneEngine::Assertions::Comparers
{
template<class T>
struct IEqualityComparer
{
    virtual ~IEqualityComparer() = default;
    virtual bool Equals(T a, T b) const = 0;
    virtual int GetHashCode(T value) const = 0;
};

class FloatComparer : public IEqualityComparer<float>
{
public:
    // The float with bits 0x3727C5AC.
    static constexpr float kEpsilon = 0.00001f;

    FloatComparer() : FloatComparer(kEpsilon, false) {}
    explicit FloatComparer(bool relative) : FloatComparer(kEpsilon, relative) {}
    explicit FloatComparer(float error) : FloatComparer(error, false) {}
    FloatComparer(float error, bool relative) : m_Error(error), m_Relative(relative) {}

    bool Equals(float a, float b) const override;
    int GetHashCode(float value) const override;

    static bool AreEqual(float expected, float actual, float error);
    static bool AreEqualRelative(float expected, float actual, float error);

    // Absolute, with the default tolerance.
    static const FloatComparer& defaultToleranceComparer();

private:
    float m_Error;
    bool m_Relative;
};
} // namespace OrvaneEngine::Assertions::Comparers
