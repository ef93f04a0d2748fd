// Chord names as the engine reads them from text ("A#:min7", "N"): any input either
// parses or throws std::invalid_argument or the music-theory library's exception, and
// a chord that has a public value writes a name that parses back to the same chord, also
// with a bass.
#include "chord_engine/LumoGlobals.h"
#include "chord_engine/LumoGlobalsImpl.h"
#include "music_theory/Exception.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Impl = LumoGlobals::Chord::Impl;
    const std::string text(reinterpret_cast<const char*>(data), size);

    try
    {
        const auto parsed = Impl::parseNameString(text);
        (void) parsed.getName();

        const LumoGlobals::Chord chord(new Impl(parsed));
        const auto root = chord.GetRootPitch();
        const auto type = chord.GetChordType();
        if (root < LumoGlobals::kPitchClassNone || root > LumoGlobals::kPitchClassB)
            std::abort();
        if (type < LumoGlobals::kChordTypeNone || type > LumoGlobals::kChordTypeMinorSixth)
            std::abort();

        // Every chord without a type is named "N", whatever root it was given ("C#:N").
        const std::string name = chord.GetName();
        if (type == LumoGlobals::kChordTypeNone ? name != "N"
                                                : LumoGlobals::Chord(new Impl(Impl::parseNameString(name))) != chord)
            std::abort();
        for (const int pitch : chord.GetPitches())
            if (pitch < 0 || pitch > 11)
                std::abort();
    }
    catch (const std::invalid_argument&)
    {
    }
    catch (const mireo::MusicTheory::Exception&)
    {
    }

    // With a bass ("C:maj/3"): the bass is 0..11 semitones above the root, and a named
    // chord with a bass parses back to the same chord and bass.
    try
    {
        int bass = -1;
        const auto parsed = Impl::parseNameString(text, bass);
        if (bass < 0 || bass > 11)
            std::abort();
        const LumoGlobals::Chord chord(new Impl(parsed, bass));
        if (chord.GetChordType() != LumoGlobals::kChordTypeNone)
        {
            int again = -1;
            const auto reparsed = Impl::parseNameString(chord.GetName(), again);
            if (LumoGlobals::Chord(new Impl(reparsed, again)) != chord)
                std::abort();
            const auto bassPitch = chord.GetBassPitch();
            if (bassPitch < LumoGlobals::kPitchClassC || bassPitch > LumoGlobals::kPitchClassB)
                std::abort();
        }
    }
    catch (const std::invalid_argument&)
    {
    }
    catch (const mireo::MusicTheory::Exception&)
    {
    }
    return 0;
}
