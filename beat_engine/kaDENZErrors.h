#pragma once

// Error codes shared by every class of the beat engine (0 is success).
namespace kaDENZ
{
enum Error_t : int
{
    kNoError = 0,
    kMemError = 1000001,           // allocation, or creation of a sub-object, failed
    kNotReadyError = 5000002,      // call made in the wrong state
    kInvalidParamError = 5000003,  // null handle, index out of range, size mismatch
    kSampleRateError = 5000004,    // sample rate below 11025 Hz
    kChannelCountError = 5000005,  // channel count below 1
    kNoMeterFoundError = 9999999   // a downbeat window found no meter (internal)
};
}
