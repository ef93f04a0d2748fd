#pragma once

namespace mireo::MusicTheory
{

/** An interval: a number (how many staff positions it spans) and a semitone count.
    The two are independent, so a diminished fourth and a major third are both four
    semitones but differ in number. No operation validates; any integers are accepted. */
class Interval
{
public:
    /** The interval number, counted inclusively as musicians do: 1 is a unison, 3 a third,
        8 an octave; -3 is a third downwards. 0 is none (no interval number). */
    class Number
    {
    public:
        Number();
        Number(int numStaffPositions);
        virtual ~Number() = default;

        /** The inverse of getDifferenceInStaffPositions(): 0 gives unison, -2 gives -3. */
        static Number fromDifferenceInStaffPositions(int difference);

        int getNumStaffPositions() const;

        /** n - 1 for ascending numbers, n + 1 for descending ones, 0 for none. */
        int getDifferenceInStaffPositions() const;

        Number operator+(const Number& other) const;
        Number operator-(const Number& other) const;
        Number operator-() const;
        Number operator*(int factor) const;

        bool operator==(const Number& other) const;
        bool operator!=(const Number& other) const;
        bool operator<(const Number& other) const;
        bool operator>(const Number& other) const;
        bool operator<=(const Number& other) const;
        bool operator>=(const Number& other) const;

        /** Reduces the number in place to 1..7: a ninth becomes a second, a descending third
            a sixth. Throws InvalidOperationException on none. */
        void mapToBaseOctave();
        Number mappedToBaseOctave() const;

        static const Number none, unison, second, third, fourth, fifth, sixth, seventh, octave, ninth, tenth, eleventh,
            twelfth, thirteenth;

    private:
        int numStaffPositions;
    };

    /** Unison, 0 semitones. */
    Interval();
    Interval(const Number& number, int numSemitones);
    virtual ~Interval() = default;

    Number getNumber() const;
    int getNumSemitones() const;

    Interval operator+(const Interval& other) const;
    Interval operator-(const Interval& other) const;
    Interval operator-() const;
    Interval operator*(int factor) const;

    /** Equality compares number and semitones. */
    bool operator==(const Interval& other) const;
    bool operator!=(const Interval& other) const;

    /** Ordering compares semitones only: a diminished fourth is neither less nor greater
        than a major third. */
    bool operator<(const Interval& other) const;
    bool operator>(const Interval& other) const;
    bool operator<=(const Interval& other) const;
    bool operator>=(const Interval& other) const;

    /** Reduces the number to 1..7 and the semitones to 0..11, in place.
        Throws InvalidOperationException when the number is none. */
    void mapToBaseOctave();
    Interval mappedToBaseOctave() const;

    static const Interval unison, minorSecond, majorSecond, minorThird, majorThird, diminishedFourth, perfectFourth,
        augmentedFourth, diminishedFifth, perfectFifth, augmentedFifth, minorSixth, majorSixth, diminishedSeventh,
        minorSeventh, majorSeventh, octave, minorNinth, majorNinth, perfectEleventh, augmentedEleventh, minorThirteenth,
        majorThirteenth;

private:
    Number number;
    int numSemitones;
};

} // namespace mireo::MusicTheory
