/*
 * Holds a key type's shorthand and scale. Equality needs both to match, so one scale under two
 * shorthands gives two distinct key types.
 */
#include "music_theory/KeyType.h"

namespace mireo::MusicTheory
{

KeyType::KeyType(const std::string& shorthandToUse, const DiatonicScale& scaleToUse)
    : shorthand(shorthandToUse), scale(scaleToUse)
{
}

const std::string& KeyType::getShorthand() const
{
    return shorthand;
}
const DiatonicScale& KeyType::getScale() const
{
    return scale;
}

bool KeyType::operator==(const KeyType& other) const
{
    return shorthand == other.shorthand && scale == other.scale;
}

bool KeyType::operator!=(const KeyType& other) const
{
    return ! (*this == other);
}

} // namespace mireo::MusicTheory
