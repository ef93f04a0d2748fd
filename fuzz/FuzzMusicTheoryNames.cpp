// Pitch-class and letter names parsed from arbitrary text: any input either parses
// or throws the library's own exception, and a parsed name reads back the same.
#include "music_theory/AllAlphabeticPitchClasses.h"
#include "music_theory/Exception.h"
#include "music_theory/PitchClass.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace mireo::MusicTheory;
    const std::string text (reinterpret_cast<const char*> (data), size);

    try
    {
        const PitchClass pitchClass (text);
        if (PitchClass (pitchClass.getName()) != pitchClass)
            std::abort();
        const int chroma = pitchClass.getChromaIndex();
        if (chroma < 0 || chroma > 11)
            std::abort();
    }
    catch (const Exception&)
    {
    }

    (void) AllAlphabeticPitchClasses::findByName (text);
    return 0;
}
