#pragma once

namespace tezControllableAPI
{
// Which slot of its parameter a value or value list fills. Validation treats
// MIN_VALUE and MAX_VALUE specially: they are never clamped to themselves.
enum ParameterValueRole
{
    NO_ROLE = 0,
    VALUE = 1,
    VALUE_LIST = 2,
    DEFAULT_VALUE = 3,
    MIN_VALUE = 4,
    MAX_VALUE = 5,
    CHOICES = 6
};
}
