#pragma once

// Error codes of the signal-processing primitives (plain int results, 0 = success).
// The beat engine uses the same numbers.
namespace tezDspError
{
enum : int
{
    kNoError = 0,
    kMemError = 1000001,
    kNotReadyError = 5000002,
    kInvalidParamError = 5000003,
    kSampleRateError = 5000004,
    kChannelCountError = 5000005
};
}
