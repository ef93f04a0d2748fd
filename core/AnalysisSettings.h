#pragma once
#include "core/AnalysisCore.h"
#include "core/DecodeSettings.h"

#include <string>
#include <vector>

// Every setting that decides a result: how the audio is analysed (beat tracking, the beat
// engine variant) and how it is decoded. One vocabulary prints and parses them, so each
// front end and stored form names a result's settings in the same words, and two results
// made differently never carry the same description.
struct AnalysisSettings
{
    bool beats = true;
    AnalysisCore::BeatEngineVersion beatEngine = AnalysisCore().beatEngineVersionSetting();
    DecodeSettings decode;

    struct Field
    {
        std::string name;    // the Python keyword: "dictionary", "bass_weight", ...
        std::string value;   // as typed: "extended", "0.35", "A:min", "true"; "none" for no key
        bool isText = false; // a word (quoted in JSON), not a number or true/false
    };
    // Every setting in a fixed order, the beat engine variant included (also without beats,
    // where it is what was not used).
    std::vector<Field> fields() const;
    // "dictionary=extended beats=true beat_engine=v4 bass_weight=0.35 key=none key_weight=0.5
    // merge=false alternatives=3": fields() joined; parse() reads it back.
    std::string print() const;
    // Reads print()'s form; fields left out keep their value in out. False (out unchanged,
    // the reason in error) for an unknown name or a bad value.
    static bool parse(const std::string& text, AnalysisSettings& out, std::string& error);

    // The key as users write it ("A:min"); "auto" for the estimated key; "none" without a key.
    static std::string keyName(const DecodeSettings& settings);
    // The float as its shortest decimal: 0.35, not 0.349999994.
    static std::string number(float value);
};
