#pragma once
#include "dsp/tezErrors.h"
#include "dsp/tezFactory.h"

// Every class of the beat engine answers the signal-processing primitives' codes
// (0 is success), under the engine's name.
namespace kaDENZ
{
using tezError::Error_t;
using tezError::kChannelCountError;
using tezError::kInvalidParamError;
using tezError::kMemError;
using tezError::kNoError;
using tezError::kNoMeterFoundError;
using tezError::kNotReadyError;
using tezError::kSampleRateError;

// Lowest sample rate, Hz, that the engines and their analysis parts accept.
constexpr int kMinSampleRate = 11025;

// The body of a CreateInstance for a part that takes a stream: kSampleRateError below
// kMinSampleRate, kChannelCountError below one channel, otherwise what make builds, as
// tezCreateInstance hands it over (std::invalid_argument thrown by make answers
// kInvalidParamError, every other failure kMemError).
template <typename Base, typename Make>
int createForStream(Base*& out, int sampleRate, int numChannels, Make&& make)
{
    out = nullptr;
    if (sampleRate < kMinSampleRate)
        return kSampleRateError;
    if (numChannels < 1)
        return kChannelCountError;
    return tezCreateInstance(out, kTezCreationCodes, std::forward<Make>(make));
}
}
