#pragma once

#include "music_theory/DiatonicScale.h"

#include <string>

namespace mireo::MusicTheory
{

/** A named diatonic scale that keys are built on: "maj" (major) or "min" (aeolian minor). */
class KeyType
{
public:
    KeyType(const std::string& shorthand, const DiatonicScale& scale);

    const std::string& getShorthand() const;
    const DiatonicScale& getScale() const;

    /** Same shorthand and same scale. */
    bool operator==(const KeyType& other) const;
    bool operator!=(const KeyType& other) const;

    static const KeyType major, minor;

private:
    std::string shorthand;
    DiatonicScale scale;
};

} // namespace mireo::MusicTheory
