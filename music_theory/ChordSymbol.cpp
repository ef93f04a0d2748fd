#include "music_theory/ChordSymbol.h"

#include "music_theory/AllChordTypes.h"

#include <cctype>
#include <cstdlib>

namespace mireo::MusicTheory
{

namespace
{
int wrap12(int value)
{
    return ((value % 12) + 12) % 12;
}

// Natural notes C D E F G A B: chroma per letter.
constexpr int letterChroma[7] = { 0, 2, 4, 5, 7, 9, 11 };

// Sharps (> 0) or flats (< 0) that put a letter on a pitch class: -6..6.
int modifierOf(int chroma, int letter)
{
    const int modifier = wrap12(chroma - letterChroma[letter]);
    return modifier > 6 ? modifier - 12 : modifier;
}

// The catalogue's chord type with this shorthand; null for none.
const ChordType* catalogueType(const std::string& shorthand)
{
    for (int i = 0; i < AllChordTypes::getNumChordTypes(); ++i)
        if (const auto* chordType = AllChordTypes::getChordType(i);
            chordType != nullptr && chordType->getShorthand() == shorthand)
            return chordType;
    return nullptr;
}
constexpr char letterNames[] = "CDEFGAB";
const char* const sharpNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
const char* const flatNames[12] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };

struct TypeNames
{
    const char* harte;
    const char* musician;
    const char* triad; // the third's quality alone
};

// Written as lead sheets write them; the triad column is what is left when room is short.
constexpr TypeNames typeNames[] = {
    { "maj", "", "" },
    { "min", "m", "m" },
    { "dim", "dim", "dim" },
    { "aug", "aug", "aug" },
    { "5", "5", "5" },
    { "1", "", "" },
    { "sus2", "sus2", "sus" },
    { "sus4", "sus4", "sus" },
    { "maj7", "maj7", "" },
    { "min7", "m7", "m" },
    { "7", "7", "" },
    { "dim7", "dim7", "dim" },
    { "hdim7", "m7b5", "dim" },
    { "maj6", "6", "" },
    { "min6", "m6", "m" },
    { "9", "9", "" },
    { "maj9", "maj9", "" },
    { "min9", "m9", "m" },
    { "minmaj7", "m(maj7)", "m" },
    { "aug7", "7#5", "aug" },
    { "7sus4", "7sus4", "sus" },
    { "sus4(b7)", "7sus4", "sus" },
};

const TypeNames* findType(const std::string& harte)
{
    for (const auto& names : typeNames)
        if (harte == names.harte)
            return &names;
    return nullptr;
}

// Semitones of a scale degree above the root (1 = 0, 3 = 4, 7 = 11, 9 = 2 ...); -1 unreadable.
int degreeSemitones(const std::string& degree)
{
    size_t i = 0;
    int modifier = 0;
    for (; i < degree.size() && (degree[i] == 'b' || degree[i] == '#'); ++i)
        modifier += degree[i] == 'b' ? -1 : 1;
    if (i == degree.size())
        return -1;
    int number = 0;
    for (; i < degree.size(); ++i)
    {
        if (! std::isdigit((unsigned char) degree[i]))
            return -1;
        number = number * 10 + (degree[i] - '0');
    }
    if (number < 1 || number > 15)
        return -1;
    const auto step = (number - 1) % 7;
    return wrap12(letterChroma[step] + 12 * ((number - 1) / 7) + modifier);
}

// Letter index 0..6 (C..B) and the chroma of a name like "Bb", "C#", "Fbb"; false unreadable.
bool readNote(const std::string& name, int& letter, int& chroma)
{
    if (name.empty())
        return false;
    const auto upper = (char) std::toupper((unsigned char) name[0]);
    const auto found = std::string(letterNames).find(upper);
    if (found == std::string::npos)
        return false;
    letter = (int) found;
    int modifier = 0;
    for (size_t i = 1; i < name.size(); ++i)
    {
        if (name[i] == 'b')
            --modifier;
        else if (name[i] == '#')
            ++modifier;
        else
            return false;
    }
    chroma = wrap12(letterChroma[letter] + modifier);
    return true;
}
}

ChordSymbol ChordSymbol::parse(const std::string& label)
{
    ChordSymbol symbol;
    const auto colon = label.find(':');
    int letter = 0, chroma = 0;
    const auto rootName = label.substr(0, colon);
    if (! readNote(rootName, letter, chroma))
        return symbol;
    auto rest = colon == std::string::npos ? std::string("maj") : label.substr(colon + 1);
    const auto slash = rest.find('/');
    if (slash != std::string::npos)
    {
        const auto degree = rest.substr(slash + 1);
        const auto semitones = degreeSemitones(degree);
        if (semitones > 0)
        {
            symbol.bassDegree = degree;
            symbol.bassSemitones = semitones;
        }
        rest = rest.substr(0, slash);
    }
    symbol.root = chroma;
    symbol.type = rest.empty() ? std::string("maj") : rest;
    return symbol;
}

int ChordSymbol::getBassChroma() const
{
    return isChord() ? wrap12(root + bassSemitones) : -1;
}

ChordSymbol ChordSymbol::transposed(int semitones) const
{
    auto moved = *this;
    if (isChord())
        moved.root = wrap12(root + semitones);
    return moved;
}

std::string ChordSymbol::spell(int chroma, Accidentals accidentals)
{
    return (accidentals == Accidentals::sharps ? sharpNames : flatNames)[wrap12(chroma)];
}

std::string ChordSymbol::name(Style style, Accidentals accidentals, Length length) const
{
    if (! isChord())
        return style == Style::harte ? "N" : "N.C.";
    const auto rootName = spell(root, accidentals);
    if (length == Length::rootOnly)
        return rootName;
    const auto* names = findType(type);
    const bool withBass = length == Length::full && ! bassDegree.empty();
    if (style == Style::harte)
    {
        auto harteType = type;
        if (length == Length::triad)
            harteType = names == nullptr || names->triad[0] == '\0' ? std::string("maj")
                        : std::string(names->triad) == "m"          ? std::string("min")
                        : std::string(names->triad) == "sus"        ? std::string("sus4")
                                                                    : std::string(names->triad);
        return rootName + ":" + harteType + (withBass ? "/" + bassDegree : std::string());
    }
    std::string quality;
    if (names != nullptr)
        quality = length == Length::triad ? names->triad : names->musician;
    else if (length != Length::triad)
        quality = type; // an unknown type is shown as the analysis wrote it
    else if (type.rfind("min", 0) == 0)
        quality = "m";
    return rootName + quality + (withBass ? "/" + bassName(rootName) : std::string());
}

std::string ChordSymbol::bassName(const std::string& rootName) const
{
    // The bass's letter is the degree's step above the root's letter: the third of D is F#.
    int rootLetter = 0, chroma = 0;
    readNote(rootName, rootLetter, chroma);
    const auto number = std::atoi(bassDegree.substr(bassDegree.find_first_not_of("b#")).c_str());
    const auto letter = (rootLetter + number - 1) % 7;
    const auto modifier = modifierOf(root + bassSemitones, letter);
    return std::string(1, letterNames[letter]) + std::string((size_t) std::abs(modifier), modifier < 0 ? 'b' : '#');
}

int ChordSymbol::countAccidentals(Accidentals accidentals) const
{
    if (! isChord())
        return 0;
    int rootLetter = 0, chroma = 0;
    readNote(spell(root, accidentals), rootLetter, chroma);
    const auto accidentalsOf = [&](int staffSteps, int semitones) {
        return std::abs(modifierOf(root + semitones, (rootLetter + staffSteps) % 7));
    };
    int count = accidentalsOf(0, 0);
    if (const auto* chordType = catalogueType(type))
        for (const auto& interval : chordType->getIntervals())
            if (interval.getNumSemitones() != 0)
                count += accidentalsOf(interval.getNumber().getNumStaffPositions() - 1, interval.getNumSemitones());
    return count;
}

std::vector<int> ChordSymbol::tones() const
{
    std::vector<int> chromas;
    if (! isChord())
        return chromas;
    chromas.push_back(root);
    if (const auto* chordType = catalogueType(type))
        for (const auto& interval : chordType->getIntervals())
            if (interval.getNumSemitones() != 0)
                chromas.push_back(wrap12(root + interval.getNumSemitones()));
    if (bassSemitones != 0)
        chromas.push_back(getBassChroma());
    return chromas;
}

ChordSymbol::Accidentals ChordSymbol::spellingForSong(const std::vector<std::string>& labels, int semitones)
{
    // Sharps come into key signatures in the order F# C# G# D# A#, flats in Bb Eb Ab Db Gb: a
    // black key early in one order and late in the other (F#, Bb) says which side the song
    // is on when the count of accidentals does not.
    constexpr int sharpOrder[12] = { 0, 2, 0, 4, 0, 0, 1, 0, 3, 0, 5, 0 };
    constexpr int flatOrder[12] = { 0, 4, 0, 2, 0, 0, 5, 0, 3, 0, 1, 0 };
    long sharps = 0, flats = 0, side = 0;
    for (const auto& label : labels)
    {
        const auto symbol = parse(label).transposed(semitones);
        sharps += symbol.countAccidentals(Accidentals::sharps);
        flats += symbol.countAccidentals(Accidentals::flats);
        for (auto chroma : symbol.tones())
            side += flatOrder[chroma] - sharpOrder[chroma];
    }
    if (sharps != flats)
        return sharps < flats ? Accidentals::sharps : Accidentals::flats;
    return side > 0 ? Accidentals::sharps : Accidentals::flats;
}

ChordSymbol::Accidentals ChordSymbol::spellingForKey(int keyRootChroma, bool minor, int semitones, Accidentals neither)
{
    // The major key of the same signature, as steps on the circle of fifths from C.
    const auto major = wrap12(keyRootChroma + (minor ? 3 : 0) + semitones);
    const auto fifths = wrap12(major * 7); // C 0, G 1, D 2 ... F 11
    if (fifths == 0 || fifths == 6)
        return neither;
    return fifths < 6 ? Accidentals::sharps : Accidentals::flats;
}

} // namespace mireo::MusicTheory
