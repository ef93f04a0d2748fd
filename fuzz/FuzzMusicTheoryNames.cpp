// Pitch-class and letter names parsed from arbitrary text: any input either parses
// or throws the library's own exception, a parsed name reads back the same, and
// spelling arithmetic on what was parsed stays inside the library's rules.
#include "music_theory/AllAlphabeticPitchClasses.h"
#include "music_theory/AlphabeticPitchClass.h"
#include "music_theory/Exception.h"
#include "music_theory/Interval.h"
#include "music_theory/PitchClass.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
using namespace mireo::MusicTheory;

void checkSpelling(const PitchClass& pitchClass)
{
    const int chroma = pitchClass.getChromaIndex();
    if (chroma < 0 || chroma > 11)
        std::abort();
    for (const Interval* interval : { &Interval::majorThird, &Interval::perfectFifth, &Interval::minorSeventh })
    {
        const PitchClass up = pitchClass + *interval;
        if (up.getChromaIndex() != (chroma + interval->getNumSemitones()) % 12)
            std::abort();
        if ((up - *interval).getChromaIndex() != chroma)
            std::abort();
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    try
    {
        const PitchClass pitchClass(text);
        if (PitchClass(pitchClass.getName()) != pitchClass)
            std::abort();
        if (pitchClass != PitchClass::none)
            checkSpelling(pitchClass);
    }
    catch (const Exception&)
    {
    }

    try
    {
        const AlphabeticPitchClass letter(text);
        if (AlphabeticPitchClass(letter == AlphabeticPitchClass::none ? std::string() : letter.getName()) != letter)
            std::abort();
    }
    catch (const Exception&)
    {
    }

    (void) AllAlphabeticPitchClasses::findByName(text);
    return 0;
}
