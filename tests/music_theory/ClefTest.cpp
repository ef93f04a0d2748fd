/*
 * Checks Clef's mapping from a staff line index to a pitch for ten named clefs, for ledger lines
 * above and below the staff, and the equality of ClefType and Clef. Index 0 is the bottom line and
 * each index up is one third higher, so the treble lines read E4 G4 B4 D5 F5. Each clef is built
 * from a ClefType, whose reference pitch sits on the given reference line, plus an optional line
 * count.
 */
#include "music_theory/Clef.h"
#include "tests/music_theory/MusicTheoryTestHelpers.h"

#include <gtest/gtest.h>

using namespace mireo::MusicTheory;
using music_theory_test::splitWords;

namespace
{

// The expected pitches are written bottom line first, separated by spaces.
struct ClefCase
{
    const char* name;
    const Clef* clef;
    const char* linesFromBottom;
};

TEST(Clef, StaffLinesCarryTheNotesMusiciansReadOnThem)
{
    // Baritone C and baritone F use different clef types but put the same pitches on their lines.
    const ClefCase cases[] = {
        { "French violin", &Clef::FrenchViolin, "G4 B4 D5 F5 A5" },
        { "treble", &Clef::Treble, "E4 G4 B4 D5 F5" },
        { "soprano", &Clef::Soprano, "C4 E4 G4 B4 D5" },
        { "mezzo-soprano", &Clef::MezzoSoprano, "A3 C4 E4 G4 B4" },
        { "alto", &Clef::Alto, "F3 A3 C4 E4 G4" },
        { "tenor", &Clef::Tenor, "D3 F3 A3 C4 E4" },
        { "baritone C", &Clef::BaritoneC, "B2 D3 F3 A3 C4" },
        { "baritone F", &Clef::BaritoneF, "B2 D3 F3 A3 C4" },
        { "bass", &Clef::Bass, "G2 B2 D3 F3 A3" },
        { "subbass", &Clef::Subbass, "E2 G2 B2 D3 F3" },
    };

    for (const auto& c : cases)
    {
        const auto expected = splitWords(c.linesFromBottom);
        // ASSERT because expected holds exactly five names. A clef with more lines would otherwise
        // index past the end.
        ASSERT_EQ(c.clef->getNumStaffLines(), 5) << c.name;

        for (int line = 0; line < 5; ++line)
            EXPECT_EQ(c.clef->getPitchForStaffLine(line).getName(), expected[static_cast<size_t>(line)])
                << c.name << " line " << line;
    }
}

TEST(Clef, LedgerLinesContinueInThirds)
{
    // Negative indices fall below the bottom line and 5 or more rise above the top. For treble,
    // index 9 counts up from F5 on index 4 in thirds: A5, C6, E6, G6, B6.
    const int lines[] = { -4, -3, -2, -1, 5, 6, 7, 9 };
    const auto treble = splitWords("D3 F3 A3 C4 A5 C6 E6 B6");
    const auto bass = splitWords("F1 A1 C2 E2 C4 E4 G4 D5");

    for (size_t i = 0; i < std::size(lines); ++i)
    {
        EXPECT_EQ(Clef::Treble.getPitchForStaffLine(lines[i]).getName(), treble[i]) << "treble line " << lines[i];
        EXPECT_EQ(Clef::Bass.getPitchForStaffLine(lines[i]).getName(), bass[i]) << "bass line " << lines[i];
    }
}

TEST(Clef, TypesAndEquality)
{
    EXPECT_EQ(ClefType::G.getReference().getName(), "G4");
    EXPECT_EQ(ClefType::C.getReference().getName(), "C4");
    EXPECT_EQ(ClefType::F.getReference().getName(), "F3");
    EXPECT_NE(ClefType::G, ClefType::C);

    EXPECT_EQ(Clef::Treble, Clef(ClefType::G, 1));
    EXPECT_NE(Clef::Treble, Clef::FrenchViolin);
    // A different third argument makes the clefs unequal, so the line count is part of equality.
    EXPECT_NE(Clef::Treble, Clef(ClefType::G, 1, 4));
    EXPECT_EQ(Clef::Alto.getType(), ClefType::C);
    EXPECT_EQ(Clef::Alto.getReferenceStaffLine(), 2);
    EXPECT_EQ(Clef(ClefType::C, 3, 4).getPitchForStaffLine(3).getName(), "C4") << "a four-line chant staff";
}

} // namespace
