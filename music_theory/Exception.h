#pragma once

#include <exception>
#include <string>

namespace mireo::MusicTheory
{

/** Base of every error the music-theory library throws. The library reports all
    failures this way; no operation returns an error code. */
class Exception : public std::exception
{
public:
    explicit Exception(std::string messageToReport) : message(std::move(messageToReport)) {}

    /** The full message, as built by the derived class. */
    const char* what() const noexcept override { return message.c_str(); }

private:
    std::string message;
};

} // namespace mireo::MusicTheory
