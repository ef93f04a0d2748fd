#include "core/AnalysisSettings.h"

#include "core/DictionaryNames.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace
{
const char* const kPitchNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

bool parseBool(const std::string& text, bool& out)
{
    if (text == "true" || text == "false")
    {
        out = text == "true";
        return true;
    }
    return false;
}

bool parseUnit(const std::string& text, float& out)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end == nullptr || *end != '\0' || ! (value >= 0.0 && value <= 1.0))
        return false;
    out = (float) value;
    return true;
}

bool parseKey(const std::string& text, DecodeSettings& settings)
{
    if (text == "none" || text == "auto")
    {
        settings.keyRootPitchClass = -1;
        settings.keyIsMinor = false;
        settings.autoKey = text == "auto";
        return true;
    }
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    const auto root = text.substr(0, colon);
    const auto mode = text.substr(colon + 1);
    if (mode != "maj" && mode != "min")
        return false;
    for (int pc = 0; pc < 12; ++pc)
        if (root == kPitchNames[pc])
        {
            settings.keyRootPitchClass = pc;
            settings.keyIsMinor = mode == "min";
            settings.autoKey = false;
            return true;
        }
    return false;
}
}

std::string AnalysisSettings::number(float value)
{
    char text[32];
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
    if (! settings.hasKey() || settings.keyRootPitchClass > 11)
        return "none";
    return std::string(kPitchNames[settings.keyRootPitchClass]) + (settings.keyIsMinor ? ":min" : ":maj");
}

std::vector<AnalysisSettings::Field> AnalysisSettings::fields() const
{
    return {
        { "dictionary", DictionaryNames::nameOf(decode), true },
        { "beats", beats ? "true" : "false", false },
        { "beat_engine", AnalysisCore::beatEngineName(beatEngine), true },
        { "bass_weight", number(decode.bassWeight), false },
        { "key", keyName(decode), true },
        { "key_weight", number(decode.keyWeight), false },
        { "context", decode.inContext ? "true" : "false", false },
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

bool AnalysisSettings::parse(const std::string& text, AnalysisSettings& out, std::string& error)
{
    AnalysisSettings parsed = out;
    std::istringstream words(text);
    std::string word;
    while (words >> word)
    {
        const auto equals = word.find('=');
        const auto name = word.substr(0, equals);
        const auto value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
        bool ok = equals != std::string::npos;
        if (! ok)
            ;
        else if (name == "dictionary")
            ok = DictionaryNames::apply(value, parsed.decode);
        else if (name == "beats")
            ok = parseBool(value, parsed.beats);
        else if (name == "beat_engine")
            ok = AnalysisCore::parseBeatEngineVersion(value, parsed.beatEngine);
        else if (name == "bass_weight")
            ok = parseUnit(value, parsed.decode.bassWeight);
        else if (name == "key")
            ok = parseKey(value, parsed.decode);
        else if (name == "key_weight")
            ok = parseUnit(value, parsed.decode.keyWeight);
        else if (name == "merge")
            ok = parseBool(value, parsed.decode.merge);
        else if (name == "context")
            ok = parseBool(value, parsed.decode.inContext);
        else if (name == "alternatives")
        {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            ok = ! value.empty() && *end == '\0' && n >= 0 && n <= 64;
            if (ok)
                parsed.decode.maxAlternatives = (int) n;
        }
        else
        {
            error = "unknown setting '" + name + "'";
            return false;
        }
        if (! ok)
        {
            error = "bad setting '" + word + "'";
            return false;
        }
    }
    out = parsed;
    return true;
}
