#pragma once

#include "music_theory/Exception.h"

namespace mireo::MusicTheory
{

/** A numeric argument lies outside its allowed range. */
class OutOfRangeException : public Exception
{
public:
    OutOfRangeException(const std::string& argumentName, const std::string& details)
        : Exception("Argument '" + argumentName + "' was out of range. " + details)
    {
    }
};

} // namespace mireo::MusicTheory
