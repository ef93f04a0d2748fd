#pragma once
#include <string>
#include <vector>

// The chord changes of a song in song time, for finding the chord at a position, the
// changes around it, and the roots after transposition (the names: ChordSymbol).
class ChordTimeline
{
public:
    struct Change
    {
        double seconds = 0.0;
        std::string label; // the engine's name, e.g. "C:maj", "N"
        int rootPitchClass = -1;
    };

    void setChanges(std::vector<Change> changes);
    const std::vector<Change>& getChanges() const { return changes; }
    bool isEmpty() const { return changes.empty(); }

    // The change sounding at `seconds`; -1 before the first one.
    int indexAt(double seconds) const;
    // The last change strictly before `seconds` minus a short grace, so that a repeated
    // press steps further back; 0 when there is none.
    double previousChange(double seconds) const;
    // The first change more than 1 ms after `seconds`; -1 when there is none.
    double nextChange(double seconds) const;

    // Root pitch class moved by `semitones`; -1 stays -1.
    static int transposeRoot(int rootPitchClass, int semitones);

private:
    std::vector<Change> changes;
};
