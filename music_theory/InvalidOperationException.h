#pragma once

#include "music_theory/Exception.h"

namespace mireo::MusicTheory
{

/** The operation is not defined on this value (for example arithmetic on the letter none). */
class InvalidOperationException : public Exception
{
public:
    explicit InvalidOperationException(std::string messageText) : Exception(std::move(messageText)) {}
};

} // namespace mireo::MusicTheory
