/*
 * Shared GoogleTest helpers for the music theory tests. One checks that a call throws one exact
 * exception type carrying one exact message, and the other splits text into whitespace-separated
 * words.
 */
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace music_theory_test
{

/** Runs the call and checks that it throws exactly ExceptionType with the given what(). */
template <typename ExceptionType, typename Callable>
::testing::AssertionResult throwsWithMessage(Callable&& call, const std::string& expectedMessage)
{
    try
    {
        call();
    }
    catch (const ExceptionType& e)
    {
        // The catch clause above also matches subclasses of ExceptionType, so this typeid
        // comparison is what makes the type match exact.
        if (typeid(e) != typeid(ExceptionType))
            return ::testing::AssertionFailure() << "threw a class derived from the expected one: " << typeid(e).name();

        if (e.what() != expectedMessage)
            return ::testing::AssertionFailure()
                   << "message was \"" << e.what() << "\", expected \"" << expectedMessage << "\"";

        return ::testing::AssertionSuccess();
    }
    catch (const std::exception& e)
    {
        // Only exceptions derived from std::exception are reported here; anything else thrown by
        // the call leaves the helper uncaught.
        return ::testing::AssertionFailure() << "threw another exception: " << typeid(e).name() << ": " << e.what();
    }

    // Reached only when the call returns normally.
    return ::testing::AssertionFailure() << "did not throw";
}

/** "C E G" -> { "C", "E", "G" }. */
inline std::vector<std::string> splitWords(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> words;

    // Stream extraction skips every run of whitespace, so leading, trailing or repeated spaces
    // give no empty words, and empty text gives an empty vector.
    for (std::string word; stream >> word;)
        words.push_back(word);

    return words;
}

} // namespace music_theory_test
