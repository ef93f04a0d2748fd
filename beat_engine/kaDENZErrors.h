#pragma once
#include "dsp/tezErrors.h"

// Every class of the beat engine answers these codes (0 is success); they are the
// signal-processing primitives' codes under the engine's name.
namespace kaDENZ = tezError;
