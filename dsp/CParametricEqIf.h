#pragma once

namespace tParamEQ
{
enum tfxVersion_t : int
{
    kTfxVersionMajor = 0,
    kTfxVersionMinor = 1,
    kTfxVersionPatch = 2,
    kTfxVersionBuild = 3
};

int tfxGetVersion(tfxVersion_t part);
const char* tfxGetBuildDate();

// A biquad filter for several channels: one parameter set, one state per channel.
// Coefficients follow the audio-EQ cookbook (R. Bristow-Johnson) for the second-order
// shapes. Not thread-safe; one filter per user. Functions answer 0 or 2 (refused).
class CParametricEqIf
{
public:
    enum EqType_t : int
    {
        kEqLowPass1 = 0,
        kEqLowPass = 1,
        kEqHighPass1 = 2,
        kEqHighPass = 3,
        kEqBandPass = 4,
        kEqLowShelf1 = 5,
        kEqLowShelf = 6,
        kEqHighShelf1 = 7,
        kEqHighShelf = 8,
        kEqPeak = 9,
        kEqNotch = 10,
        kEqAllPass1 = 11,
        kEqAllPass = 12
    };

    enum EqParameter_t : int
    {
        kEqParamFrequency = 0, // Hz, 10..20000
        kEqParamQ = 1,         // 0.1..24
        kEqParamGain = 2       // dB, -96..24
    };

    // Answers 2 for fewer than one channel or a sample rate that is not positive;
    // out is null then. A new filter is a second-order low-pass at 1000 Hz, Q 1.
    static int CreateInstance(CParametricEqIf*& out, float sampleRate, int numChannels);
    static int DestroyInstance(CParametricEqIf*& eq);

    // Filters n samples of every channel; in and out may be the same buffers.
    virtual int Process(float** in, float** out, int n) = 0;
    // Answers 2 for a type outside 0..12.
    virtual int SetType(EqType_t type) = 0;
    virtual EqType_t GetType() const = 0;
    // Answers 2 and keeps the old value outside the parameter's range.
    virtual int SetParam(EqParameter_t param, float value) = 0;
    virtual float GetParam(EqParameter_t param) const = 0;
    // Gain of the filter at frequencyHz, in dB.
    virtual float GetMagnitudeInDb(float frequencyHz) = 0;
    // Adds a tiny noise that keeps the recursive state away from denormals.
    virtual void SetAddDenormalNoise(bool on) = 0;
    virtual bool GetAddDenormalNoise() const = 0;
    virtual void SetBypass(bool on) = 0;
    virtual bool GetBypass() const = 0;
    // Clears the channel states.
    virtual void Reset() = 0;

    virtual ~CParametricEqIf() = default;
};
}
