#pragma once

// Public face of the chord-recognition engine.
class LumoIf
{
public:
    // Which chords the decoder chooses from.
    enum ChordDictionaryType : int
    {
        kMajorMinor = 0, // major and minor triads on all 12 roots plus no-chord
        kExtended = 1,   // triads, sixth and seventh chords on all 12 roots plus no-chord
        kCustom = 2      // the dictionary given through SetCustomChordDictionary
    };

    virtual ~LumoIf() = default;
};
