/*
 * C-style entry points around the resampler classes: each one checks its arguments, then forwards
 * to a CResampleBase object, whose creation picks a float or int16 implementation by format.
 * Failures are reported as tezDspError::kInvalidParamError, except for the queries, which return
 * 0.
 */
#include "dsp/Resample.h"

#include "dsp/CResampleFloat.h"
#include "dsp/CResampleInt.h"
#include "dsp/tezErrors.h"
#include "dsp/tezFactory.h"

#include <climits>
#include <memory>

namespace
{
// Keeps every buffer size inside int (samples and bytes).
bool areSizesSupported(int halfLength, int maxInputFrames, int numChannels)
{
    // Computed in long long so the sum and product cannot overflow before the comparison; for
    // example, halfLength 120, 1000 frames and 2 channels give 364250 frames and 2914000 bytes.
    const long long frames = static_cast<long long>(maxInputFrames) + 3002LL * halfLength + 3010;
    return static_cast<long long>(numChannels) * frames * 4 < INT_MAX;
}
}

int ResampleGetVersion(int part)
{
    switch (part)
    {
        case 1: return 1;
        case 2: return 7;
        case 3: return 27032;
        default: return 3;
    }
}

const char* ResampleGetBuildDate()
{
    return "Dec 16 2021";
}

int ResampleCreateInstance(CResampleBase*& out, int halfLength, int maxInputFrames, int numChannels, int format, int)
{
    // Nulled first, so every error return leaves out null.
    out = nullptr;
    if (halfLength < 1 || halfLength > 120 || maxInputFrames < 1 || numChannels < 1
        || ! areSizesSupported(halfLength, maxInputFrames, numChannels))
        return tezDspError::kInvalidParamError;
    // The unique_ptr destroys the object if Init throws; it is released to the caller only after
    // Init returns.
    std::unique_ptr<CResampleBase> instance;
    if (format == 0)
        instance = std::make_unique<CResampleFloat>(halfLength, maxInputFrames, numChannels);
    else if (format == 1)
        instance = std::make_unique<CResampleInt>(halfLength, maxInputFrames, numChannels);
    else
        return tezDspError::kInvalidParamError;
    instance->Init();
    out = instance.release();
    return tezDspError::kNoError;
}

int ResampleDestroyInstance(CResampleBase*& p)
{
    return tezDestroyInstance(p, tezError::kNoError);
}

int Resample(CResampleBase* r, const void* in, void* out, int numChannels, int numFrames, float inRate, float outRate)
{
    // Checked before the casts to unsigned, so a negative count cannot wrap into a huge one.
    if (r == nullptr || numFrames < 0 || numChannels < 1)
        return tezDspError::kInvalidParamError;
    const int written = r->Process(static_cast<const char*>(in), static_cast<char*>(out), inRate, outRate,
                                   static_cast<unsigned>(numChannels), static_cast<unsigned>(numFrames));
    // A negative result from Process is mapped to the error code; otherwise the frame count is
    // returned unchanged.
    return written < 0 ? tezDspError::kInvalidParamError : written;
}

int ResampleFixedOutput(CResampleBase* r, const void* in, void* out, int numChannels, int numInFrames, int numOutFrames,
                        float inRate, float outRate)
{
    if (r == nullptr || numChannels < 1)
        return tezDspError::kInvalidParamError;
    const int delivered =
        r->ProcessFixedOutput(static_cast<const char*>(in), static_cast<char*>(out), static_cast<unsigned>(numChannels),
                              numInFrames, numOutFrames, inRate, outRate);
    if (delivered < 0)
        return tezDspError::kInvalidParamError;
    return delivered;
}

int ResampleGetSamplesNeeded(CResampleBase* r, int numOutFrames, float inRate, float outRate)
{
    // An unsupported ratio yields 0 rather than an error code, as a null instance does.
    if (r == nullptr || ! CResampleBase::IsRatioSupported(inRate, outRate))
        return 0;
    return r->getNumOfSamplesNeeded(numOutFrames, inRate, outRate);
}

int GetNumFramesNeededFixedOutput(CResampleBase* r, int numOutFrames, float inRate, float outRate)
{
    if (r == nullptr || ! CResampleBase::IsRatioSupported(inRate, outRate))
        return 0;
    return r->GetNumFramesNeededFixedOutput(numOutFrames, inRate, outRate);
}

void ResampleReset(CResampleBase* r)
{
    if (r != nullptr)
        r->Reset();
}

int ResampleSetScalingFactor(CResampleBase* r, float gain)
{
    // A false result from SetScalingFactor becomes kInvalidParamError.
    if (r == nullptr || ! r->SetScalingFactor(gain))
        return tezDspError::kInvalidParamError;
    return tezDspError::kNoError;
}
