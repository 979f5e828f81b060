/*
 * Runs the built-in sound effects on interleaved float blocks and weighs the 3D reverbs against
 * the listener's position. BuiltInEffectDescription hands out a set of callbacks; the create
 * callback builds an Effect and keeps it in the unit's plugindata, where the other callbacks find
 * it again. A parameter set through them is clamped and marks the effect dirty, and the next read
 * calls Prepare, which rebuilds coefficients and delay lines before Process handles the block.
 * SoftReverb objects make no sound themselves: the global unit's read callback averages their
 * properties by weight and runs the system's reverb send through one ReverbEffect.
 */
#include "Platform/Audio/SoftwareEffects.h"

#include "Platform/Audio/KitMemory.h"
#include "Platform/Audio/SoftwareKitObjects.h"

namespace audiokit
{
namespace
{
constexpr int kMaxEffectChannels = 8;
// The Effect constructor fills m_Params without checking against this bound, so a longer parameter
// table needs it raised. The longest table here, the reverb's, has 14 entries.
constexpr int kMaxParameters = 16;

struct ParameterRange
{
    float min, max, defaultValue;
};

// ---- The effect base: parameters held to their ranges, state sized for the output ----

class Effect
{
public:
    // The range table is kept by pointer, so it must outlive the effect; the tables passed in here
    // are namespace-scope constants. Sizing waits for the first Prepare, because Configure is
    // virtual and the derived part does not exist yet while this constructor runs.
    Effect(const ParameterRange* ranges, int count) : m_Ranges(ranges), m_Count(count)
    {
        for (int i = 0; i < count; ++i)
            m_Params[i] = ranges[i].defaultValue;
    }
    virtual ~Effect() = default;

    FMOD_RESULT Set(int index, float value)
    {
        // NaN has to be refused here: its comparisons are all false, so std::clamp would let it
        // through and it would then stay in the filter and delay state.
        if (index < 0 || index >= m_Count || !std::isfinite(value))
            return FMOD_ERR_INVALID_PARAM;
        // An out-of-range value is not an error but is pulled to the nearest limit: a low-pass
        // cutoff of 30000 is stored as 22000, and Get then reports 22000.
        m_Params[index] = std::clamp(value, m_Ranges[index].min, m_Ranges[index].max);
        m_Dirty = true;
        return FMOD_OK;
    }
    // Either destination may be null. A text buffer must have room for 16 characters, terminator
    // included; the lowest reverb level, "-10000.00", takes ten of them.
    FMOD_RESULT Get(int index, float* value, char* text) const
    {
        if (index < 0 || index >= m_Count)
            return FMOD_ERR_INVALID_PARAM;
        if (value != nullptr)
            *value = m_Params[index];
        if (text != nullptr)
            std::snprintf(text, 16, "%.2f", m_Params[index]);
        return FMOD_OK;
    }
    // Sizes and coefficients for the output format; runs on the mixer thread only when the
    // format or a parameter changed.
    void Prepare(int rate, int channels)
    {
        // m_Dirty starts out true, so the first call configures whatever the format is. Process
        // relies on that, since it uses the sizes and coefficients made there without checking
        // them.
        if (!m_Dirty && rate == m_Rate && channels == m_Channels)
            return;
        // This must be worked out before the two members below are overwritten. Configure uses it
        // to tell a new format, where old audio state no longer fits, from a mere parameter
        // change.
        const bool formatChanged = rate != m_Rate || channels != m_Channels;
        m_Rate = rate;
        m_Channels = std::min(channels, kMaxEffectChannels);
        m_Dirty = false;
        Configure(formatChanged);
    }
    // Both buffers hold frames times channels interleaved samples. Prepare must have run for the
    // same channel count beforehand.
    virtual void Process(const float* in, float* out, unsigned int frames, int channels) = 0;
    virtual void Reset() {}
    int Count() const { return m_Count; }

protected:
    // Called by Prepare once m_Rate and m_Channels hold the new format. With formatChanged false,
    // an implementation should keep its running audio state, so that moving a parameter does not
    // cut the sound.
    virtual void Configure(bool formatChanged) = 0;

    const ParameterRange* m_Ranges;
    int m_Count;
    float m_Params[kMaxParameters] = {};
    bool m_Dirty = true;
    int m_Rate = 0;
    int m_Channels = 0;
};

// ---- Biquads (low-pass, high-pass) ----

const ParameterRange kFilterRanges[] = {{10.0f, 22000.0f, 5000.0f}, {1.0f, 10.0f, 1.0f}};

class BiquadEffect : public Effect
{
public:
    explicit BiquadEffect(bool highPass) : Effect(kFilterRanges, 2), m_HighPass(highPass) {}

    void Process(const float* in, float* out, unsigned int frames, int channels) override
    {
        // The state arrays have room for kMaxEffectChannels channels; the ones past that are
        // copied through unfiltered by the second loop.
        const int filtered = std::min(channels, kMaxEffectChannels);
        for (unsigned int f = 0; f < frames; ++f)
        {
            const float* x = in + static_cast<size_t>(f) * channels;
            float* y = out + static_cast<size_t>(f) * channels;
            for (int c = 0; c < filtered; ++c)
            {
                // Transposed direct form II.
                const float v = x[c];
                // The output is computed first because both state updates feed it back. m_Z1 must
                // also be updated before m_Z2, since it takes in the m_Z2 of the previous frame.
                const float r = m_B0 * v + m_Z1[c];
                m_Z1[c] = m_B1 * v - m_A1 * r + m_Z2[c];
                m_Z2[c] = m_B2 * v - m_A2 * r;
                y[c] = r;
            }
            for (int c = filtered; c < channels; ++c)
                y[c] = x[c];
        }
    }
    void Reset() override
    {
        std::fill(std::begin(m_Z1), std::end(m_Z1), 0.0f);
        std::fill(std::begin(m_Z2), std::end(m_Z2), 0.0f);
    }

protected:
    void Configure(bool formatChanged) override
    {
        // A parameter change leaves the two state values alone, so a cutoff sweep goes on from the
        // running signal instead of restarting from silence.
        if (formatChanged)
            Reset();
        // Resonance 1 is the flat (Butterworth) response: 3 dB down at the cutoff.
        const double cutoff = std::min<double>(m_Params[0], 0.49 * m_Rate);
        // Resonance 1 gives q = 0.707, and the maximum of 10 gives about 7.07. The cutoff above is
        // held under half the sample rate, where the formulas stop working: 22000 Hz at a rate of
        // 44100 becomes 21609 Hz.
        const double q = m_Params[1] / std::sqrt(2.0);
        const double w0 = 2.0 * 3.14159265358979323846 * cutoff / m_Rate;
        const double cosW = std::cos(w0);
        const double alpha = std::sin(w0) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        // The two shapes share their denominator and differ in the numerator alone. The low-pass
        // has gain 1 at 0 Hz and the high-pass gain 1 at half the sample rate. The first and third
        // numerator terms are equal in both, which is why m_B2 is built from b0.
        const double b1 = m_HighPass ? -(1.0 + cosW) : 1.0 - cosW;
        const double b0 = m_HighPass ? (1.0 + cosW) / 2.0 : (1.0 - cosW) / 2.0;
        m_B0 = static_cast<float>(b0 / a0);
        m_B1 = static_cast<float>(b1 / a0);
        m_B2 = static_cast<float>(b0 / a0);
        m_A1 = static_cast<float>(-2.0 * cosW / a0);
        m_A2 = static_cast<float>((1.0 - alpha) / a0);
    }

private:
    bool m_HighPass;
    float m_B0 = 1, m_B1 = 0, m_B2 = 0, m_A1 = 0, m_A2 = 0;
    float m_Z1[kMaxEffectChannels] = {};
    float m_Z2[kMaxEffectChannels] = {};
};

// ---- Echo ----

const ParameterRange kEchoRanges[] = {
    {10.0f, 5000.0f, 500.0f}, {0.0f, 1.0f, 0.5f}, {0.0f, 16.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f}};

// A feedback delay on a ring of m_Length frames. One position serves all channels, and the slot
// under it holds what was written exactly one delay ago. Decay sets how much of that is written
// back, while dry and wet affect the output alone.
class EchoEffect : public Effect
{
public:
    EchoEffect() : Effect(kEchoRanges, 5) {}

    void Process(const float* in, float* out, unsigned int frames, int channels) override
    {
        const float decay = m_Params[1], dry = m_Params[3], wet = m_Params[4];
        const int echoed = m_Channels;
        // The line is filled in as its first lap is heard (a slot not yet reached holds
        // silence), so a long delay costs memory only as the audio really reaches it.
        const size_t reach = std::min(m_Length, m_Position + frames) * static_cast<size_t>(echoed);
        // The line must be grown before the loop takes pointers into it, as a resize can move the
        // storage. When the block wraps, reach is the full m_Length, so the frames after the wrap
        // are covered too.
        if (m_Line.size() < reach)
            m_Line.resize(reach, 0.0f);
        for (unsigned int f = 0; f < frames; ++f)
        {
            const float* x = in + static_cast<size_t>(f) * channels;
            float* y = out + static_cast<size_t>(f) * channels;
            float* line = m_Line.data() + m_Position * static_cast<size_t>(echoed);
            for (int c = 0; c < echoed && c < channels; ++c)
            {
                // The line holds what was heard one delay ago, fed back with the decay.
                const float delayed = line[c];
                y[c] = x[c] * dry + delayed * wet;
                // The delayed value was read before this overwrites its slot. With decay 0.5 and
                // wet 1, a single click of 1.0 comes back as 1.0, 0.5, 0.25 and so on, one delay
                // apart.
                line[c] = x[c] + delayed * decay;
            }
            for (int c = echoed; c < channels; ++c)
                y[c] = x[c] * dry;
            if (++m_Position == m_Length)
                m_Position = 0;
        }
    }
    void Reset() override
    {
        std::fill(m_Line.begin(), m_Line.end(), 0.0f);
        m_Position = 0;
    }

protected:
    void Configure(bool) override
    {
        // Milliseconds to frames, rounded: 500 ms at 48000 Hz is 24000 frames. The minimum of 1
        // keeps the ring from having no slot to read.
        const size_t length = std::max<size_t>(1, static_cast<size_t>(m_Params[0] * m_Rate / 1000.0f + 0.5f));
        // Changing decay, dry or wet arrives here as well, and must not wipe the echoes still in
        // the line. A new delay length or channel count does, because the old frames would be read
        // back at the wrong places.
        if (length == m_Length && m_LineChannels == m_Channels)
            return;
        m_Length = length;
        m_LineChannels = m_Channels;
        // Swapping with an empty temporary gives the memory back, where clear() would keep the
        // capacity. Process then grows the line again from nothing.
        KitVector<float, FMOD_MEMORY_DSP_BUFFER>().swap(m_Line);
        m_Position = 0;
    }

private:
    KitVector<float, FMOD_MEMORY_DSP_BUFFER> m_Line; // grows to m_Length frames of m_LineChannels
    size_t m_Length = 0;
    int m_LineChannels = 0;
    size_t m_Position = 0;
};

// ---- Distortion ----

const ParameterRange kDistortionRanges[] = {{0.0f, 1.0f, 0.5f}};

// A waveshaper without memory between samples, so it needs no Reset and handles any number of
// channels. The curve keeps 0 at 0 and 1 at 1 and lifts what lies between: with level 0.5, m_K is
// 2 and an input of 0.5 becomes 1.5 / 2 = 0.75.
class DistortionEffect : public Effect
{
public:
    DistortionEffect() : Effect(kDistortionRanges, 1) {}

    void Process(const float* in, float* out, unsigned int frames, int channels) override
    {
        const size_t n = static_cast<size_t>(frames) * channels;
        for (size_t i = 0; i < n; ++i)
            out[i] = (1.0f + m_K) * in[i] / (1.0f + m_K * std::fabs(in[i]));
    }

protected:
    void Configure(bool) override
    {
        // A level of 1 would divide by zero below; capping it at 0.99 limits m_K to about 198.
        const float level = std::min(m_Params[0], 0.99f);
        m_K = 2.0f * level / (1.0f - level);
    }

private:
    float m_K = 0.0f;
};

// ---- Chorus: three taps swept by one oscillator a quarter cycle apart ----

const ParameterRange kChorusRanges[] = {{0.0f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.5f},    {0.0f, 1.0f, 0.5f},
                                        {0.0f, 1.0f, 0.5f}, {0.1f, 100.0f, 40.0f}, {0.0f, 20.0f, 0.8f},
                                        {0.0f, 1.0f, 0.03f}};

// Each tap reads the shared ring at its own moving delay. With the defaults at 48000 Hz the centre
// is 40 ms, or 1920 frames, and a depth of 0.03 sweeps it between about 1862 and 1978 frames.
class ChorusEffect : public Effect
{
public:
    ChorusEffect() : Effect(kChorusRanges, 7) {}

    void Process(const float* in, float* out, unsigned int frames, int channels) override
    {
        const float dry = m_Params[0];
        const float wet[3] = {m_Params[1], m_Params[2], m_Params[3]};
        const double base = m_Params[4] * 0.001 * m_Rate;
        const double depth = m_Params[6];
        const double step = 2.0 * kPi * m_Params[5] / m_Rate;
        const int chorused = m_Channels;
        for (unsigned int f = 0; f < frames; ++f)
        {
            const float* x = in + static_cast<size_t>(f) * channels;
            float* y = out + static_cast<size_t>(f) * channels;
            double delays[3];
            for (int t = 0; t < 3; ++t)
                delays[t] = std::clamp(base * (1.0 + depth * std::sin(m_Phase + t * 0.5 * kPi)), 1.0,
                                       static_cast<double>(m_Length - 2));
            for (int c = 0; c < chorused && c < channels; ++c)
            {
                // The input goes in before the taps read. The shortest delay is one frame, and the
                // newer of its two interpolation neighbours is the slot written here.
                m_Line[m_Position * chorused + c] = x[c];
                float sum = x[c] * dry;
                for (int t = 0; t < 3; ++t)
                {
                    // Adding m_Length keeps the value positive, so the cast and the modulo give a
                    // valid slot. A delay of 1.25 lands three quarters of the way from the frame
                    // two back to the frame one back, which is what frac expresses.
                    const double back = static_cast<double>(m_Position) + m_Length - delays[t];
                    const size_t i0 = static_cast<size_t>(back) % m_Length;
                    const size_t i1 = (i0 + 1) % m_Length;
                    const float frac = static_cast<float>(back - std::floor(back));
                    const float a = m_Line[i0 * chorused + c], b = m_Line[i1 * chorused + c];
                    sum += (a + (b - a) * frac) * wet[t];
                }
                y[c] = sum;
            }
            for (int c = chorused; c < channels; ++c)
                y[c] = x[c] * dry;
            m_Phase += step;
            // One subtraction is enough, as the sweep rate is at most 20 Hz and a step is
            // therefore far smaller than a full turn.
            if (m_Phase > 2.0 * kPi)
                m_Phase -= 2.0 * kPi;
            if (++m_Position == m_Length)
                m_Position = 0;
        }
    }
    void Reset() override
    {
        std::fill(m_Line.begin(), m_Line.end(), 0.0f);
        m_Phase = 0.0;
    }

protected:
    void Configure(bool formatChanged) override
    {
        // Process reads the parameters afresh for each block, so a parameter change needs nothing
        // here. The ring is sized for the largest settings at once: 100 ms doubled by full depth
        // is 200 ms, plus a few frames for the interpolation.
        if (!formatChanged)
            return;
        // Longest delay: 100 ms at full depth.
        m_Length = static_cast<size_t>(0.2 * m_Rate) + 4;
        m_Line.assign(m_Length * static_cast<size_t>(m_Channels), 0.0f);
        m_Position = 0;
    }

private:
    std::vector<float> m_Line;
    size_t m_Length = 4;
    size_t m_Position = 0;
    double m_Phase = 0.0;
};

// ---- Reverb: four damped combs and two all-passes per channel after a pre-delay ----

const ParameterRange kReverbRanges[] = {
    {-10000.0f, 0.0f, 0.0f}, {-10000.0f, 0.0f, -10000.0f},    {-10000.0f, 0.0f, 0.0f}, {0.1f, 20.0f, 1.0f},
    {0.1f, 2.0f, 0.5f},      {-10000.0f, 1000.0f, -10000.0f}, {0.0f, 0.3f, 0.02f},     {-10000.0f, 2000.0f, 0.0f},
    {0.0f, 0.1f, 0.04f},     {0.0f, 100.0f, 100.0f},          {0.0f, 100.0f, 100.0f},  {20.0f, 20000.0f, 5000.0f},
    {-10000.0f, 0.0f, 0.0f}, {20.0f, 1000.0f, 250.0f}};
// Rows are picked by SfxReverbParameter, so their order must follow that enum. The assertion
// catches a wrong count but not two rows swapped.
static_assert(sizeof(kReverbRanges) / sizeof(kReverbRanges[0]) == kSfxReverbParameterCount);

constexpr int kCombTunings[4] = {1116, 1188, 1277, 1356};
constexpr int kAllPassTunings[2] = {556, 441};
// Added to the comb and all-pass lengths of odd channels, so left and right tails differ even when
// both are fed the same signal.
constexpr int kStereoSpread = 23;

// Each channel owns a Lane. Its input enters the pre-delay ring, from which one tap gives the
// early reflection and a later tap feeds the combs; their sum passes through the all-passes to
// become the tail. The global variant puts out no dry signal, because its input is a send and not
// the sound itself.
class ReverbEffect : public Effect
{
public:
    explicit ReverbEffect(bool global) : Effect(kReverbRanges, kSfxReverbParameterCount), m_Global(global) {}

    void SetAll(const float* values)
    {
        // Values equal to the stored ones are skipped, since Set marks the effect dirty even when
        // nothing changes. ReadGlobalReverb calls this for each block it renders, and a listener
        // at rest would otherwise have the comb feedbacks recomputed every time.
        for (int i = 0; i < kSfxReverbParameterCount; ++i)
            if (m_Params[i] != values[i])
                Set(i, values[i]);
    }
    // The global unit's loudness: the listener's blended weight of the reverbs.
    void SetWetScale(float scale) { m_WetScale = scale; }

    void Process(const float* in, float* out, unsigned int frames, int channels) override
    {
        const float dry = m_Global ? 0.0f : MillibelsToGain(m_Params[kSfxReverbDryLevel]);
        const float room = MillibelsToGain(m_Params[kSfxReverbRoom]);
        // The factor of a quarter offsets the sum of four combs. Levels are in millibels and
        // multiply as gains, so a room level of -10000 silences tail and reflections together.
        const float late = room * MillibelsToGain(m_Params[kSfxReverbReverbLevel]) * 0.25f * m_WetScale;
        const float early = room * MillibelsToGain(m_Params[kSfxReverbReflectionsLevel]) * m_WetScale;
        const int wetChannels = m_Channels;
        for (unsigned int f = 0; f < frames; ++f)
        {
            const float* x = in + static_cast<size_t>(f) * channels;
            float* y = out + static_cast<size_t>(f) * channels;
            for (int c = 0; c < wetChannels && c < channels; ++c)
            {
                Lane& lane = m_Lanes[c];
                lane.pre[m_PrePosition] = x[c];
                // Both delays are at most m_PreLength - 1, so the unsigned subtraction cannot go
                // below zero. A delay of 0 reads the sample written on the line above.
                const float reflected = lane.pre[(m_PrePosition + m_PreLength - m_EarlyDelay) % m_PreLength];
                // Room HF: a one-pole low-pass on what enters the tail.
                lane.hf +=
                    m_HFCoefficient * (lane.pre[(m_PrePosition + m_PreLength - m_LateDelay) % m_PreLength] - lane.hf);
                float tail = 0.0f;
                for (Comb& comb : lane.combs)
                {
                    float& cell = comb.line[comb.position];
                    const float held = cell;
                    // Low-passes what goes round the loop, so high frequencies lose more on each
                    // lap. The undamped held value is what the tail hears.
                    comb.store = held * (1.0f - m_Damping) + comb.store * m_Damping;
                    cell = lane.hf + comb.store * comb.feedback;
                    if (++comb.position == comb.line.size())
                        comb.position = 0;
                    tail += held;
                }
                for (AllPass& pass : lane.passes)
                {
                    float& cell = pass.line[pass.position];
                    const float held = cell;
                    cell = tail + held * m_AllPassGain;
                    tail = held - tail * m_AllPassGain;
                    if (++pass.position == pass.line.size())
                        pass.position = 0;
                }
                y[c] = x[c] * dry + tail * late + reflected * early;
            }
            for (int c = wetChannels; c < channels; ++c)
                y[c] = x[c] * dry;
            // The pre-delay position is shared by all lanes and moves once per frame, after the
            // channel loop. Combs and all-passes have different lengths and so carry their own
            // positions.
            if (++m_PrePosition == m_PreLength)
                m_PrePosition = 0;
        }
    }
    void Reset() override
    {
        for (Lane& lane : m_Lanes)
        {
            std::fill(lane.pre.begin(), lane.pre.end(), 0.0f);
            lane.hf = 0.0f;
            for (Comb& comb : lane.combs)
                std::fill(comb.line.begin(), comb.line.end(), 0.0f), comb.store = 0.0f;
            for (AllPass& pass : lane.passes)
                std::fill(pass.line.begin(), pass.line.end(), 0.0f);
        }
    }

protected:
    void Configure(bool formatChanged) override
    {
        const float scale = m_Rate / 44100.0f;
        if (formatChanged)
        {
            // Holds the longest total pre-delay the ranges allow, 0.3 s of reflections delay plus
            // 0.1 s of reverb delay, with a little room to spare.
            m_PreLength = static_cast<size_t>(0.41 * m_Rate) + 2;
            m_PrePosition = 0;
            m_Lanes.assign(static_cast<size_t>(m_Channels), Lane());
            for (int c = 0; c < m_Channels; ++c)
            {
                Lane& lane = m_Lanes[c];
                lane.pre.assign(m_PreLength, 0.0f);
                const int spread = (c & 1) ? kStereoSpread : 0;
                // The tunings are lengths at 44100 Hz, scaled to keep their duration at other
                // rates: 1116 becomes 1215 at 48000. The added 1 also keeps a line from being
                // empty, which Process could not index.
                for (int i = 0; i < 4; ++i)
                    lane.combs[i].line.assign(static_cast<size_t>((kCombTunings[i] + spread) * scale) + 1, 0.0f);
                for (int i = 0; i < 2; ++i)
                    lane.passes[i].line.assign(static_cast<size_t>((kAllPassTunings[i] + spread) * scale) + 1, 0.0f);
            }
        }
        // Feedback is chosen so that a comb falls by 60 dB over the decay time. At 44100 Hz and 1
        // s, a line of 1117 frames gets about 0.84, or 1.52 dB per lap over some 39.5 laps. It
        // uses the actual line sizes, so the lines must be built first.
        const float decay = m_Params[kSfxReverbDecayTime];
        for (Lane& lane : m_Lanes)
            for (Comb& comb : lane.combs)
                comb.feedback = std::pow(10.0f, -3.0f * static_cast<float>(comb.line.size()) /
                                                    (static_cast<float>(m_Rate) * decay));
        // A high-frequency decay ratio below 1 darkens the tail as it dies.
        m_Damping = std::clamp((1.0f - m_Params[kSfxReverbDecayHFRatio]) * 0.6f, 0.0f, 0.55f);
        m_AllPassGain = 0.5f * m_Params[kSfxReverbDiffusion] / 100.0f;
        // A level of 0 gives 1, which passes everything, and -2000 gives 0.1. The floor of 0.01
        // keeps the filter moving, as a coefficient of 0 would shut the tail off from its input.
        m_HFCoefficient = std::max(MillibelsToGain(m_Params[kSfxReverbRoomHF]), 0.01f);
        m_EarlyDelay = std::min(m_PreLength - 1, static_cast<size_t>(m_Params[kSfxReverbReflectionsDelay] * m_Rate));
        m_LateDelay = std::min(
            m_PreLength - 1,
            static_cast<size_t>((m_Params[kSfxReverbReflectionsDelay] + m_Params[kSfxReverbReverbDelay]) * m_Rate));
    }

private:
    struct Comb
    {
        std::vector<float> line;
        size_t position = 0;
        float store = 0.0f;
        float feedback = 0.0f;
    };
    struct AllPass
    {
        std::vector<float> line;
        size_t position = 0;
    };
    struct Lane
    {
        std::vector<float> pre;
        float hf = 0.0f;
        Comb combs[4];
        AllPass passes[2];
    };
    bool m_Global;
    float m_WetScale = 1.0f;
    std::vector<Lane> m_Lanes;
    size_t m_PreLength = 2;
    size_t m_PrePosition = 0;
    size_t m_EarlyDelay = 0;
    size_t m_LateDelay = 0;
    float m_Damping = 0.0f;
    float m_AllPassGain = 0.5f;
    float m_HFCoefficient = 1.0f;
};

// ---- Kit callbacks ----

Effect* EffectOf(FMOD_DSP_STATE* state)
{
    return static_cast<Effect*>(state->plugindata);
}

// Relies on instance holding the SoftDSP that owns this state. The callbacks use it to reach the
// output rate and channel count.
SoftSystem& SystemOf(FMOD_DSP_STATE* state)
{
    return static_cast<SoftDSP*>(state->instance)->m_System;
}

// Arg becomes the constructor's flag: high-pass for BiquadEffect, global for ReverbEffect. Passing
// it as a template argument gives each variant a plain function pointer that fits the description.
template<class T, int Arg>
FMOD_RESULT CreateEffect(FMOD_DSP_STATE* state)
{
    // Held as Effect*, not T*, because EffectOf casts the void pointer back to Effect*. The two
    // types must match exactly.
    Effect* effect = new T(Arg != 0);
    effect->Prepare(SystemOf(state).m_Rate, SystemOf(state).m_OutChannels);
    state->plugindata = effect;
    return FMOD_OK;
}

template<class T>
FMOD_RESULT CreatePlainEffect(FMOD_DSP_STATE* state)
{
    Effect* effect = new T();
    effect->Prepare(SystemOf(state).m_Rate, SystemOf(state).m_OutChannels);
    state->plugindata = effect;
    return FMOD_OK;
}

FMOD_RESULT ReleaseEffect(FMOD_DSP_STATE* state)
{
    delete EffectOf(state);
    state->plugindata = nullptr;
    return FMOD_OK;
}

FMOD_RESULT ReadEffect(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length, int inChannels, int)
{
    Effect* effect = EffectOf(state);
    // Runs ahead of Process so that parameters set since the last block take effect in this one.
    // Input and output are handled with the same channel count.
    effect->Prepare(SystemOf(state).m_Rate, inChannels);
    effect->Process(in, out, length, inChannels);
    return FMOD_OK;
}

FMOD_RESULT SetEffectParameter(FMOD_DSP_STATE* state, int index, float value)
{
    return EffectOf(state)->Set(index, value);
}

FMOD_RESULT GetEffectParameter(FMOD_DSP_STATE* state, int index, float* value, char* text)
{
    return EffectOf(state)->Get(index, value, text);
}

FMOD_RESULT ResetEffect(FMOD_DSP_STATE* state)
{
    EffectOf(state)->Reset();
    return FMOD_OK;
}

FMOD_DSP_DESCRIPTION EffectDescription(const char* name, int parameters, FMOD_DSP_CREATECALLBACK create)
{
    // Callbacks not assigned here stay null, and SoftDSP tests for that before it calls them.
    FMOD_DSP_DESCRIPTION description{};
    std::snprintf(description.name, sizeof(description.name), "%s", name);
    description.numparameters = parameters;
    description.create = create;
    description.release = &ReleaseEffect;
    description.read = &ReadEffect;
    description.setparameter = &SetEffectParameter;
    description.getparameter = &GetEffectParameter;
    description.reset = &ResetEffect;
    return description;
}

// The global unit: blends the active reverbs for the listener, then runs the send through them.
FMOD_RESULT ReadGlobalReverb(FMOD_DSP_STATE* state, float*, float* out, unsigned int length, int, int outChannels)
{
    SoftSystem& system = SystemOf(state);
    auto* effect = static_cast<ReverbEffect*>(EffectOf(state));
    float blended[kSfxReverbParameterCount] = {};
    float total = 0.0f;
    for (SoftReverb* reverb : system.m_Reverbs)
    {
        // An inactive reverb and one out of range both weigh nothing and are left out of the
        // average.
        const float weight = reverb->m_Active ? reverb->WeightAt(system.m_ListenerPosition) : 0.0f;
        if (weight <= 0.0f)
            continue;
        const FMOD_REVERB_PROPERTIES& p = reverb->m_Properties;
        // The order must match SfxReverbParameter, because SetAll uses the position as the
        // parameter index. The first entry fills the dry level, which the global unit does not
        // use.
        const float values[kSfxReverbParameterCount] = {-10000.0f,
                                                        static_cast<float>(p.Room),
                                                        static_cast<float>(p.RoomHF),
                                                        p.DecayTime,
                                                        p.DecayHFRatio,
                                                        static_cast<float>(p.Reflections),
                                                        p.ReflectionsDelay,
                                                        static_cast<float>(p.Reverb),
                                                        p.ReverbDelay,
                                                        p.Diffusion,
                                                        p.Density,
                                                        p.HFReference,
                                                        static_cast<float>(p.RoomLF),
                                                        p.LFReference};
        for (int i = 0; i < kSfxReverbParameterCount; ++i)
            blended[i] += values[i] * weight;
        total += weight;
    }
    const size_t samples = static_cast<size_t>(length) * outChannels;
    // The send has to hold exactly this block, since Process reads that many samples from it.
    // Returning here also avoids dividing by a total of zero.
    if (total <= 0.0f || system.m_ReverbSend.size() != samples)
    {
        std::fill(out, out + samples, 0.0f);
        return FMOD_OK;
    }
    // Turns the sums into a weighted average, taken in millibels for the levels. Room levels of
    // -1000 at weight 1 and -4000 at weight 0.5 give -3000 / 1.5 = -2000.
    for (float& value : blended)
        value /= total;
    effect->SetAll(blended);
    // Averaging loses the distance, so it is put back as loudness: a lone reverb at weight 0.25
    // keeps its own character but sounds at a quarter. Overlapping reverbs are capped at full
    // level.
    effect->SetWetScale(std::min(total, 1.0f));
    effect->Prepare(system.m_Rate, outChannels);
    effect->Process(system.m_ReverbSend.data(), out, length, outChannels);
    return FMOD_OK;
}
} // namespace

float MillibelsToGain(float millibels)
{
    // 2000 millibels are a factor of 10, so -2000 gives 0.1. The lower bound is tested separately
    // because the formula would give 0.00001 there, not true silence.
    return millibels <= -10000.0f ? 0.0f : std::pow(10.0f, millibels / 2000.0f);
}

// The description pointer must not be null, and it is left untouched when the result is false.
// Each parameter count has to agree with the effect's own range table, since SoftDSP checks
// indices against the description.
bool BuiltInEffectDescription(FMOD_DSP_TYPE type, FMOD_DSP_DESCRIPTION* description)
{
    switch (type)
    {
    case FMOD_DSP_TYPE_LOWPASS:
        *description = EffectDescription("Lowpass", 2, &CreateEffect<BiquadEffect, 0>);
        return true;
    case FMOD_DSP_TYPE_HIGHPASS:
        *description = EffectDescription("Highpass", 2, &CreateEffect<BiquadEffect, 1>);
        return true;
    case FMOD_DSP_TYPE_ECHO:
        *description = EffectDescription("Echo", 5, &CreatePlainEffect<EchoEffect>);
        return true;
    case FMOD_DSP_TYPE_DISTORTION:
        *description = EffectDescription("Distortion", 1, &CreatePlainEffect<DistortionEffect>);
        return true;
    case FMOD_DSP_TYPE_CHORUS:
        *description = EffectDescription("Chorus", 7, &CreatePlainEffect<ChorusEffect>);
        return true;
    case FMOD_DSP_TYPE_SFXREVERB:
        *description = EffectDescription("SFX Reverb", kSfxReverbParameterCount, &CreateEffect<ReverbEffect, 0>);
        return true;
    default:
        return false;
    }
}

FMOD_DSP_DESCRIPTION GlobalReverbDescription()
{
    // With a parameter count of 0, SoftDSP turns down every index; the settings come from the
    // blended reverbs instead. Create, release and reset are the ones other reverb units use.
    FMOD_DSP_DESCRIPTION description = EffectDescription("SFX Reverb", 0, &CreateEffect<ReverbEffect, 1>);
    description.read = &ReadGlobalReverb;
    description.setparameter = nullptr;
    description.getparameter = nullptr;
    return description;
}

// ---- 3D reverbs ----

FMOD_REVERB_PROPERTIES ReverbOffProperties()
{
    return {0,      -1,  1.0f,   -10000, -10000, 0,       1.0f,   1.0f, 1.0f, -2602,
            0.007f, 200, 0.011f, 0.25f,  0.0f,   5000.0f, 250.0f, 0.0f, 0.0f, 0x33f};
}

// Starts inactive, so a new reverb has no part in the blend until setActive(true).
SoftReverb::SoftReverb(SoftSystem& system) : m_System(system), m_Properties(ReverbOffProperties()) {}

FMOD_RESULT SoftReverb::release()
{
    KIT_LOCK;
    auto& list = m_System.m_Reverbs;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The reverb must leave the system's list first, as the global unit walks that list while
    // mixing. The caller's pointer is dead after this call.
    delete this;
    return FMOD_OK;
}

FMOD_RESULT SoftReverb::set3DAttributes(const FMOD_VECTOR* position, float minDistance, float maxDistance)
{
    // Everything is checked before anything is stored, so a refused call changes nothing. Equal
    // distances are allowed and make a hard edge, and a null position keeps the old one.
    if (!std::isfinite(minDistance) || !std::isfinite(maxDistance) || minDistance < 0.0f || maxDistance < minDistance)
        return FMOD_ERR_INVALID_PARAM;
    if (position != nullptr &&
        !(std::isfinite(position->x) && std::isfinite(position->y) && std::isfinite(position->z)))
        return FMOD_ERR_INVALID_PARAM;
    KIT_LOCK;
    if (position != nullptr)
        m_Position = *position;
    m_MinDistance = minDistance;
    m_MaxDistance = maxDistance;
    return FMOD_OK;
}

FMOD_RESULT SoftReverb::get3DAttributes(FMOD_VECTOR* position, float* minDistance, float* maxDistance)
{
    KIT_LOCK;
    if (position != nullptr)
        *position = m_Position;
    if (minDistance != nullptr)
        *minDistance = m_MinDistance;
    if (maxDistance != nullptr)
        *maxDistance = m_MaxDistance;
    return FMOD_OK;
}

FMOD_RESULT SoftReverb::setProperties(const FMOD_REVERB_PROPERTIES* properties)
{
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    KIT_LOCK;
    // Stored as given, without range checks. Limits are applied to the blend, when SetAll passes
    // it on to Effect::Set.
    m_Properties = *properties;
    return FMOD_OK;
}

FMOD_RESULT SoftReverb::getProperties(FMOD_REVERB_PROPERTIES* properties)
{
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    KIT_LOCK;
    *properties = m_Properties;
    return FMOD_OK;
}

FMOD_RESULT SoftReverb::setActive(bool active)
{
    KIT_LOCK;
    m_Active = active;
    return FMOD_OK;
}

FMOD_RESULT SoftReverb::getActive(bool* active)
{
    if (active == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    KIT_LOCK;
    *active = m_Active;
    return FMOD_OK;
}

float SoftReverb::WeightAt(const FMOD_VECTOR& position) const
{
    const float dx = position.x - m_Position.x, dy = position.y - m_Position.y, dz = position.z - m_Position.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Testing the near edge first also covers equal distances: one of the two returns is then
    // taken, and the division below never sees a zero width. With the default 10 and 15, a
    // listener at distance 12 gets 3 / 5 = 0.6.
    if (distance <= m_MinDistance)
        return 1.0f;
    if (distance >= m_MaxDistance)
        return 0.0f;
    return (m_MaxDistance - distance) / (m_MaxDistance - m_MinDistance);
}
} // namespace audiokit
