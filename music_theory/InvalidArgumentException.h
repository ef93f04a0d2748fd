#pragma once

#include "music_theory/Exception.h"

namespace mireo::MusicTheory
{

/** An argument is malformed or breaks an invariant of the value being built. */
class InvalidArgumentException : public Exception
{
public:
    InvalidArgumentException() : Exception("One or more argument was invalid.") {}

    InvalidArgumentException(const std::string& argumentName, const std::string& details)
        : Exception("Argument '" + argumentName + "' was invalid. " + details)
    {
    }
};

} // namespace mireo::MusicTheory
