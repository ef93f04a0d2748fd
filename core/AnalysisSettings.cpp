/*
 * Reads and writes each analysis setting as text. Name tables map enum values to words, small
 * parsers each accept one kind of value, and set() picks the parser by setting name, writing a
 * refusal when the value is bad. fields() and print() turn the current settings into name=value
 * pairs. parse() splits text into such words and feeds each to set() on a copy, so out changes
 * only when every word is accepted. number() prints a float as the shortest decimal that reads
 * back to the same float, so printed weights parse back exactly.
 */
#include "core/AnalysisSettings.h"

#include "chord_engine/KeySpelling.h"
#include "music_theory/PitchClass.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sstream>

namespace
{
// The order matters: dictionaryName() picks entries 0, 1 and 2 as majmin, extended and inversions,
// and dictionaryNames() offers them in this order.
const char* const kDictionaries[] = { "majmin", "extended", "inversions" };

struct ContextName
{
    ContextDecoding context;
    const char* name;
};
// The first entry is what contextName() returns for a value missing from the table.
constexpr ContextName kContexts[] = { { ContextDecoding::automatic, "auto" },
                                      { ContextDecoding::on, "on" },
                                      { ContextDecoding::off, "off" } };

struct BeatEngineName
{
    BeatEngineVersion version;
    const char* name;
};
// The first entry, v3, is what beatEngineName() returns for a value missing from the table.
constexpr BeatEngineName kBeatEngines[] = { { BeatEngineVersion::v3, "v3" },
                                            { BeatEngineVersion::v4, "v4" },
                                            { BeatEngineVersion::v5, "v5" } };

// "a, b or c"
std::string choices(const std::vector<std::string>& names)
{
    // For {"a","b","c"}, i=0 adds "a", i=1 adds ", b" and i=2 adds " or c", giving "a, b or c".
    // Two names give "a or b", one name stands alone, and none gives "".
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

bool parseBool(const std::string& text, bool& out)
{
    // Only these lowercase words are accepted; "1", "True" or "yes" are refused.
    if (text == "true" || text == "false")
    {
        out = text == "true";
        return true;
    }
    return false;
}

bool parseUnit(const std::string& text, float& out)
{
    // Leading and trailing spaces and tabs are cut off. All-blank text trims to empty and is
    // refused below.
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    const auto trimmed = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    // Decimal numbers only: strtod would also take "0x.8" or "nan".
    if (trimmed.empty() || trimmed.find_first_not_of("0123456789.eE+-") != std::string::npos)
        return false;
    char* end = nullptr;
    const double value = std::strtod(trimmed.c_str(), &end);
    // end must reach the string's end, so "0.5.1" fails where strtod stops at the second dot. The
    // negated range test also refuses a NaN. Example: "1e0" reads as 1 and passes, while "1.5"
    // fails.
    if (*end != '\0' || ! (value >= 0.0 && value <= 1.0))
        return false;
    out = (float) value;
    return true;
}

bool parseDictionary(const std::string& name, DecodeSettings& settings)
{
    for (const char* dictionary : kDictionaries)
        if (name == dictionary)
        {
            // majmin clears both flags, extended sets only extendedDictionary, and inversions sets
            // both.
            settings.extendedDictionary = name != "majmin";
            settings.withInversions = name == "inversions";
            return true;
        }
    return false;
}

// The names, or true and false as stored analyses print the decoding they used.
bool parseContext(const std::string& text, ContextDecoding& context)
{
    bool used = false;
    // true and false are tried before the names, so a stored "context=true" reads back as on.
    if (parseBool(text, used))
    {
        context = used ? ContextDecoding::on : ContextDecoding::off;
        return true;
    }
    for (const auto& entry : kContexts)
        if (text == entry.name)
        {
            context = entry.context;
            return true;
        }
    return false;
}

bool parseBeatEngine(const std::string& text, BeatEngineVersion& version)
{
    for (const auto& entry : kBeatEngines)
        // "v4", or the number alone
        if (text == entry.name || text == entry.name + 1)
        {
            version = entry.version;
            return true;
        }
    return false;
}

// The root as music_theory spells pitch classes ("A", "F#", "Bb"), then ":maj" or ":min".
bool parseKey(const std::string& text, DecodeSettings& settings)
{
    if (text == "none" || text == "auto")
    {
        // none and auto both clear the root; only autoKey tells them apart.
        settings.keyRootPitchClass = -1;
        settings.keyIsMinor = false;
        settings.autoKey = text == "auto";
        return true;
    }
    const auto colon = text.find(':');
    // A colon at position 0 would leave an empty root.
    if (colon == std::string::npos || colon == 0)
        return false;
    const auto mode = text.substr(colon + 1);
    if (mode != "maj" && mode != "min")
        return false;
    int root = -1;
    // Any std::exception thrown while reading the root counts as a bad value rather than escaping
    // set().
    try
    {
        root = mireo::MusicTheory::PitchClass(text.substr(0, colon)).getChromaIndex();
    }
    catch (const std::exception&)
    {
        return false;
    }
    // A chroma index outside 0..11 is refused, so the stored root is -1 or a real pitch class.
    if (root < 0 || root > 11)
        return false;
    settings.keyRootPitchClass = root;
    settings.keyIsMinor = mode == "min";
    settings.autoKey = false;
    return true;
}

bool parseAlternatives(const std::string& text, int& out)
{
    char* end = nullptr;
    // The empty check is needed because strtol leaves end at the terminating '\0' for "", which
    // would pass the *end test. strtol skips leading whitespace, so " 3" is accepted as 3.
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || n < 0 || n > 64)
        return false;
    out = (int) n;
    return true;
}
}

std::vector<std::string> AnalysisSettings::dictionaryNames()
{
    return { std::begin(kDictionaries), std::end(kDictionaries) };
}

std::string AnalysisSettings::dictionaryName(const DecodeSettings& settings)
{
    // withInversions without extendedDictionary prints as majmin, because the extended flag is
    // tested first.
    return ! settings.extendedDictionary ? kDictionaries[0]
           : settings.withInversions     ? kDictionaries[2]
                                         : kDictionaries[1];
}

std::vector<std::string> AnalysisSettings::contextNames()
{
    std::vector<std::string> names;
    for (const auto& entry : kContexts)
        names.emplace_back(entry.name);
    return names;
}

std::string AnalysisSettings::contextName(ContextDecoding context)
{
    for (const auto& entry : kContexts)
        if (entry.context == context)
            return entry.name;
    return kContexts[0].name;
}

std::vector<std::string> AnalysisSettings::beatEngineNames()
{
    std::vector<std::string> names;
    for (const auto& entry : kBeatEngines)
        names.emplace_back(entry.name);
    return names;
}

std::string AnalysisSettings::beatEngineName(BeatEngineVersion version)
{
    for (const auto& entry : kBeatEngines)
        if (entry.version == version)
            return entry.name;
    return kBeatEngines[0].name;
}

std::string AnalysisSettings::number(float value)
{
    char text[32];
    // Tries 1 to 9 significant digits and keeps the first text that reads back equal. For 0.35f,
    // "%.1g" gives "0.3", which differs, and "%.2g" gives "0.35", which matches. Nine digits are
    // enough for any float to read back.
    for (int digits = 1; digits <= 9; ++digits)
    {
        std::snprintf(text, sizeof(text), "%.*g", digits, (double) value);
        if (std::strtof(text, nullptr) == value)
            break;
    }
    return text;
}

std::string AnalysisSettings::keyName(const DecodeSettings& settings)
{
    if (settings.autoKey)
        return "auto";
    // A root above 11 prints as none, like no key.
    if (! settings.hasKey() || settings.keyRootPitchClass > 11)
        return "none";
    return KeySpelling::keyLabel(settings.keyRootPitchClass, settings.keyIsMinor);
}

std::vector<AnalysisSettings::Field> AnalysisSettings::fields() const
{
    // isText is true only for dictionary, beat_engine and key, the values that are words.
    return {
        { "dictionary", dictionaryName(decode), true },
        { "beats", beats ? "true" : "false", false },
        { "beat_engine", beatEngineName(beatEngine), true },
        { "bass_weight", number(decode.bassWeight), false },
        { "key", keyName(decode), true },
        { "key_weight", number(decode.keyWeight), false },
        // The decoding used, not the setting: "auto" alone would not say it.
        { "context", decode.inContext() ? "true" : "false", false },
        { "merge", decode.merge ? "true" : "false", false },
        { "alternatives", std::to_string(decode.maxAlternatives), false },
    };
}

std::string AnalysisSettings::print() const
{
    std::string text;
    for (const auto& field : fields())
        text += (text.empty() ? "" : " ") + field.name + "=" + field.value;
    return text;
}

bool AnalysisSettings::set(const std::string& name, const std::string& value, std::string& refusal,
                           const std::string& spelledAs)
{
    // Refusals name the setting as the front end spells it, falling back to the field name.
    const auto& called = spelledAs.empty() ? name : spelledAs;
    const auto given = ", not '" + value + "'";
    auto& d = decode;
    if (name == "dictionary")
    {
        if (parseDictionary(value, d))
            return true;
        refusal = "unknown dictionary '" + value + "' (" + choices(dictionaryNames()) + ")";
    }
    else if (name == "beats" || name == "merge")
    {
        // beats and merge share the bool parser; the ternary picks which member it writes.
        if (parseBool(value, name == "beats" ? beats : d.merge))
            return true;
        refusal = called + " needs true or false" + given;
    }
    else if (name == "context")
    {
        if (parseContext(value, d.context))
            return true;
        refusal = called + " needs " + choices(contextNames()) + given;
    }
    else if (name == "beat_engine")
    {
        if (parseBeatEngine(value, beatEngine))
            return true;
        refusal = called + " needs " + choices(beatEngineNames()) + given;
    }
    else if (name == "bass_weight" || name == "key_weight")
    {
        // Both weights share the 0..1 parser; the ternary picks the target member.
        if (parseUnit(value, name == "bass_weight" ? d.bassWeight : d.keyWeight))
            return true;
        refusal = called + " needs a number from 0 to 1" + given;
    }
    else if (name == "key")
    {
        if (parseKey(value, d))
            return true;
        refusal = called + " needs ROOT:maj or ROOT:min (e.g. A:min, F#:maj) or auto" + given;
    }
    else if (name == "alternatives")
    {
        if (parseAlternatives(value, d.maxAlternatives))
            return true;
        refusal = called + " needs a whole number from 0 to 64" + given;
    }
    else
    {
        // An unknown name sets no value and only fills in the refusal.
        refusal = "unknown setting '" + called + "'";
    }
    return false;
}

bool AnalysisSettings::parse(const std::string& text, AnalysisSettings& out, std::string& error)
{
    // Working on a copy leaves out untouched when a later word fails after earlier ones were set.
    AnalysisSettings parsed = out;
    std::istringstream words(text);
    std::string word;
    // Words split on whitespace, so a value cannot contain spaces. set() gets no spelledAs here,
    // so refusals use the field names.
    while (words >> word)
    {
        const auto equals = word.find('=');
        if (equals == std::string::npos)
        {
            error = "setting '" + word + "' without a value";
            return false;
        }
        // set() writes its refusal straight into error.
        if (! parsed.set(word.substr(0, equals), word.substr(equals + 1), error))
            return false;
    }
    out = parsed;
    return true;
}
