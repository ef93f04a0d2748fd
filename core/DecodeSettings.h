#pragma once

// How the chord engine decodes the kept analysis. The defaults are the desktop
// program's own decoding after a file has been read.
struct DecodeSettings
{
    bool extendedDictionary = true; // false: major and minor triads only
    bool withInversions = false;    // with extendedDictionary: also chords over their third, fifth or seventh
    float bassWeight = 0.35f;       // bass chroma against treble chroma, 0..1
    int keyRootPitchClass = -1;     // 0 = C .. 11 = B; -1: no key
    bool keyIsMinor = false;
    float keyWeight = 0.5f;  // how strongly the key is favoured, 0..1 (with a key only)
    bool autoKey = false;    // favour the key estimated from the analysis (keyRootPitchClass unused)
    bool inContext = false;  // chord changes weighed by the estimated local key (see AnalysisCore)
    bool merge = false;      // join neighbours that share root, third and fifth
    int maxAlternatives = 3; // ranked alternatives kept per chord

    bool hasKey() const { return keyRootPitchClass >= 0; }
    // True when these settings decode exactly as the program does after reading a file
    // with this bass weight.
    bool isProgramDefault() const
    {
        return extendedDictionary && ! withInversions && ! hasKey() && ! autoKey && ! merge;
    }
};
