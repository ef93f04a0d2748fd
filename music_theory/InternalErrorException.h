#pragma once

#include "music_theory/Exception.h"

namespace mireo::MusicTheory
{

/** A value broke an invariant that the library itself should have kept. */
class InternalErrorException : public Exception
{
public:
    explicit InternalErrorException(std::string messageText) : Exception(std::move(messageText)) {}
};

} // namespace mireo::MusicTheory
