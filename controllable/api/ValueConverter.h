#pragma once
#include <juce_core/juce_core.h>

namespace tezControllableAPI
{
// Converts between the four value kinds. Every conversion returns 0 on
// success; a non-zero code leaves the value being set untouched.
// Stateless once set up, so any thread may convert; conversions to and from
// text allocate, so the audio thread does not use them.
class ValueConverter : public virtual juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ValueConverter>;

    ~ValueConverter() override = default;

    virtual int convert(const juce::String& from, juce::String* to) const
    {
        *to = from;
        return 0;
    }
    virtual int convert(const double& from, juce::String* to) const = 0;
    virtual int convert(const int& from, juce::String* to) const = 0;
    virtual int convert(const bool& from, juce::String* to) const = 0;

    virtual int convert(const juce::String& from, double* to) const = 0;
    virtual int convert(const double& from, double* to) const
    {
        *to = from;
        return 0;
    }
    virtual int convert(const int& from, double* to) const = 0;
    virtual int convert(const bool& from, double* to) const = 0;

    virtual int convert(const juce::String& from, int* to) const = 0;
    virtual int convert(const double& from, int* to) const = 0;
    virtual int convert(const int& from, int* to) const
    {
        *to = from;
        return 0;
    }
    virtual int convert(const bool& from, int* to) const = 0;

    virtual int convert(const juce::String& from, bool* to) const = 0;
    virtual int convert(const double& from, bool* to) const = 0;
    virtual int convert(const int& from, bool* to) const = 0;
    virtual int convert(const bool& from, bool* to) const
    {
        *to = from;
        return 0;
    }

    // Shown by getString() of an undefined value.
    virtual juce::String getUndefinedString() const = 0;
};
}
