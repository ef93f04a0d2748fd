// Costs of the library calls the chord engine makes: spelling chord tones, naming chords,
// and building a key prior (every dictionary chord against the seven tetrads of a key).

#include "music_theory/AllChordTypes.h"
#include "music_theory/Chord.h"
#include "music_theory/Key.h"

#include <benchmark/benchmark.h>

using namespace mireo::MusicTheory;

namespace
{

// The twelve roots, all spelled with sharps, give each chord type one chord per pitch class.
const PitchClass sharpRoots[] = { PitchClass::C,      PitchClass::CSharp, PitchClass::D,      PitchClass::DSharp,
                                  PitchClass::E,      PitchClass::F,      PitchClass::FSharp, PitchClass::G,
                                  PitchClass::GSharp, PitchClass::A,      PitchClass::ASharp, PitchClass::B };

// The chord types chosen by AllChordTypes::isTriadSixthOrSeventh, each on all twelve roots; this
// is the dictionary the naming and key prior benchmarks walk.
std::vector<Chord> extendedDictionary()
{
    std::vector<Chord> chords;

    for (const auto* type : AllChordTypes::list(AllChordTypes::isTriadSixthOrSeventh))
        for (const auto& root : sharpRoots)
            chords.emplace_back(root, *type);

    return chords;
}

void spellChordTones(benchmark::State& state)
{
    const Chord chord(PitchClass::FSharp, ChordType::minorNinth);

    for (auto _ : state)
        for (int i = 0; i < chord.getNumPitchClasses(); ++i)
            benchmark::DoNotOptimize(chord.getPitchClass(i));

    // Items are pitch classes spelled, so rates compare across chords with different numbers of
    // tones.
    state.SetItemsProcessed(state.iterations() * chord.getNumPitchClasses());
}

void nameChords(benchmark::State& state)
{
    const auto chords = extendedDictionary();

    for (auto _ : state)
        for (const auto& chord : chords)
            benchmark::DoNotOptimize(chord.getName());

    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(chords.size()));
}

// For each chord, tries degrees 1 to 7 and counts the chord once, at the first tetrad whose pitch
// classes equal the chord's position by position.
void keyPriorForExtendedDictionary(benchmark::State& state)
{
    const auto chords = extendedDictionary();
    const Key key(PitchClass::E, KeyType::minor);

    for (auto _ : state)
    {
        int numFitting = 0;

        for (const auto& chord : chords)
        {
            for (int degree = 1; degree <= 7; ++degree)
            {
                const auto tetrad = key.getTetradAt(degree);
                bool fits = true;

                // Stops at the first mismatching tone and compares only as many positions as the
                // chord has tones.
                for (int i = 0; i < chord.getNumPitchClasses() && fits; ++i)
                    fits = chord.getPitchClass(i) == tetrad.getPitchClass(i);

                if (fits)
                {
                    ++numFitting;
                    break;
                }
            }
        }

        // Keeps the count alive so the compiler cannot drop the matching loop.
        benchmark::DoNotOptimize(numFitting);
    }

    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(chords.size()));
}

} // namespace

BENCHMARK(spellChordTones);
BENCHMARK(nameChords);
BENCHMARK(keyPriorForExtendedDictionary)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
