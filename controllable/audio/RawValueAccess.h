#pragma once
#include "controllable/lib/GenericParameterValue.h"

namespace tezControllableAudio
{
// Whole-number reads and writes of a parameter's stored number for the audio
// thread: no conversion, clamping, modifier, notification or lock.
template <typename T>
T readRaw(const std::atomic<T>* raw)
{
    return tezControllableLib::GenericParameterValue<T>::loadRaw(raw);
}

template <typename T>
void writeRaw(std::atomic<T>* raw, T value)
{
    tezControllableLib::GenericParameterValue<T>::storeRaw(raw, value);
}
}
