#pragma once

// Decoding in context (see AnalysisCore): automatic where it measured better than the plain
// decoding (the inversions dictionary), or forced on or off.
enum class ContextDecoding
{
    automatic,
    on,
    off
};

// How the chord engine decodes the kept analysis. The defaults are the desktop
// program's own decoding after a file has been read.
struct DecodeSettings
{
    bool extendedDictionary = true; // false: major and minor triads only
    bool withInversions = false;    // with extendedDictionary: also chords over their third, fifth or seventh
    float bassWeight = 0.35f;       // bass chroma against treble chroma, 0..1
    int keyRootPitchClass = -1;     // 0 = C .. 11 = B; -1: no key
    bool keyIsMinor = false;
    float keyWeight = 0.5f; // how strongly the key is favoured, 0..1 (with a key only)
    bool autoKey = false;   // favour the key estimated from the analysis (keyRootPitchClass unused)
    ContextDecoding context = ContextDecoding::automatic;
    bool merge = false;      // join neighbours that share root, third and fifth
    int maxAlternatives = 3; // ranked alternatives kept per chord

    bool hasKey() const { return keyRootPitchClass >= 0; }
    // Chord changes weighed by the estimated local key, added notes and inversions checked.
    bool inContext() const
    {
        return context == ContextDecoding::on
               || (context == ContextDecoding::automatic && extendedDictionary && withInversions);
    }
    // True when these settings decode exactly as the program does after reading a file
    // with this bass weight.
    bool isProgramDefault() const
    {
        return extendedDictionary && ! withInversions && ! hasKey() && ! autoKey && ! merge && ! inContext();
    }
};
