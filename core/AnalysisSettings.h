#pragma once
#include "core/DecodeSettings.h"

#include <string>
#include <vector>

// Beat engine variants: v5 (the default) decodes tempo and beat phase over the whole song,
// so the beats follow a tempo that drifts or changes, at any sample rate; v4 reports the
// tempo a listener taps on steady songs; v3 is the earlier engine. v4 and v3 are kept for
// comparison and older results.
enum class BeatEngineVersion
{
    v3,
    v4,
    v5
};

// Every setting that decides a result: how the audio is analysed (beat tracking, the beat
// engine variant) and how it is decoded. The one vocabulary of every front end and stored
// form: each setting has one name, one way to read it, one way to print it and one refusal,
// so the command line, Python and the plugin accept the same words and two results made
// differently never carry the same description.
struct AnalysisSettings
{
    bool beats = true;
    BeatEngineVersion beatEngine = BeatEngineVersion::v5;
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

    // Sets the setting a fields() name names from its text: as print() writes it, or as users
    // type it (a key's root with sharps or flats, "auto" or "none"; a beat engine's number
    // alone). False, these settings unchanged, for an unknown name or a bad value, with the
    // refusal naming the setting as the front end spells it ("--bass-weight needs a number
    // from 0 to 1, not '2'"); spelledAs empty: the field's name.
    bool set(const std::string& name, const std::string& value, std::string& refusal,
             const std::string& spelledAs = {});

    // The dictionaries' names in the order they are offered: "majmin", "extended", "inversions".
    static std::vector<std::string> dictionaryNames();
    static std::string dictionaryName(const DecodeSettings& settings);
    // The key as the key estimate spells it ("Eb:min", "Db:maj"); "auto" for the estimated
    // key; "none" without a key.
    static std::string keyName(const DecodeSettings& settings);
    // Decoding in context as users choose it: "auto", "on", "off" (print() writes the
    // decoding used instead: true or false).
    static std::vector<std::string> contextNames();
    static std::string contextName(ContextDecoding context);
    // The beat engine variants' names, oldest first: "v3", "v4", "v5".
    static std::vector<std::string> beatEngineNames();
    static std::string beatEngineName(BeatEngineVersion version);
    // The float as its shortest decimal: 0.35, not 0.349999994.
    static std::string number(float value);
};
