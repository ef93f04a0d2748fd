#pragma once

#include "dsp/tezErrors.h"

#include <memory>
#include <new>
#include <stdexcept>

// What a factory answers when building its object throws: every engine and component
// keeps its own numbers, the mapping is the same for all.
struct tezCreationCodes
{
    int iMemError;     // std::bad_alloc
    int iInvalidParam; // std::invalid_argument: a constructor refused an argument
    int iOtherError;   // anything else
};

// The codes of the signal-processing primitives and the beat engine: a creation that
// fails for any reason but a refused argument is a memory error to their callers.
inline constexpr tezCreationCodes kTezCreationCodes { tezError::kMemError, tezError::kInvalidParamError,
                                                      tezError::kMemError };

namespace tezFactoryDetail
{
template <typename T, typename D>
T* release(std::unique_ptr<T, D>&& object)
{
    return object.release();
}

template <typename T>
T* release(T* object)
{
    return object;
}
}

// The body of a CreateInstance: out gets what make builds, and is left as it was when
// building fails (a factory that promises a null handle clears it first). make returns
// the finished object as a std::unique_ptr (or a raw pointer it no longer owns), so a
// half-built object is freed by its own destructor when a later step throws. Answers 0,
// or the code for what was thrown; nothing thrown leaves this call.
template <typename Base, typename Make>
int tezCreateInstance(Base*& out, const tezCreationCodes& codes, Make&& make)
{
    try
    {
        out = tezFactoryDetail::release(make());
        return 0;
    }
    catch (const std::bad_alloc&)
    {
        return codes.iMemError;
    }
    catch (const std::invalid_argument&)
    {
        return codes.iInvalidParam;
    }
    catch (...)
    {
        return codes.iOtherError;
    }
}

// The body of a DestroyInstance: deletes and nulls; a null instance answers nullCode.
template <typename T>
int tezDestroyInstance(T*& instance, int nullCode)
{
    if (instance == nullptr)
        return nullCode;
    delete instance;
    instance = nullptr;
    return 0;
}
