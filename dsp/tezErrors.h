#pragma once

// Error codes of the signal-processing primitives and the beat engine (plain int
// results, 0 = success). The numbers reach users in messages ("error code 1000001"),
// so they never change.
namespace tezError
{
enum Error_t : int
{
    kNoError = 0,
    kMemError = 1000001,          // allocation, or creation of a sub-object, failed
    kNotReadyError = 5000002,     // call made in the wrong state
    kInvalidParamError = 5000003, // null handle, index out of range, size mismatch
    kSampleRateError = 5000004,   // sample rate below what the object accepts
    kChannelCountError = 5000005, // channel count below 1
    kNoMeterFoundError = 9999999  // a downbeat window found no meter (internal)
};
}

// The primitives' older name for the same codes.
namespace tezDspError = tezError;
