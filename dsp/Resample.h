#pragma once

#include "dsp/CResampleBase.h"

// Free functions around the resampler classes (CResampleBase). Samples are interleaved:
// float for format 0, int16_t for format 1.

// part 1, 2, 3: 1, 7, 27032; any other value: 3.
int ResampleGetVersion(int part);
const char* ResampleGetBuildDate();

// halfLength: filter half-length in zero crossings, 1..120. maxInputFrames and numChannels
// bound every later call. Returns 5000003 for values out of range or an unknown format;
// throws std::bad_alloc (after destroying the half-made instance) when memory runs out.
// reserved has no effect.
int ResampleCreateInstance(CResampleBase*& out, int halfLength, int maxInputFrames, int numChannels, int format,
                           int reserved);
// Destroys and nulls; returns 0.
int ResampleDestroyInstance(CResampleBase*& p);

// Converts numFrames frames and returns the number of output frames written. out must hold
// int(numFrames * outRate / inRate) + 2 frames. Returns 5000003 and writes nothing for a
// null instance, more frames than declared at creation, a negative frame count, a channel
// count outside 1..the created count, or a ratio outside [1/1000, 1000].
int Resample(CResampleBase* r, const void* in, void* out, int numChannels, int numFrames, float inRate, float outRate);
// Converts numInFrames frames into an internal FIFO behind the frames it already holds and
// delivers min(numOutFrames, held) frames; returns that count (5000003 as for Resample).
int ResampleFixedOutput(CResampleBase* r, const void* in, void* out, int numChannels, int numInFrames, int numOutFrames,
                        float inRate, float outRate);
// Input frames needed for numOutFrames further output frames (0 for a null instance).
int ResampleGetSamplesNeeded(CResampleBase* r, int numOutFrames, float inRate, float outRate);
int GetNumFramesNeededFixedOutput(CResampleBase* r, int numOutFrames, float inRate, float outRate);
void ResampleReset(CResampleBase* r);
// gain <= 0 (or a null instance) returns 5000003.
int ResampleSetScalingFactor(CResampleBase* r, float gain);
