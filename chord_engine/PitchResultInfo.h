#pragma once

#include "chord_engine/CTimeSeries.h"
#include "dsp/Vector.h"

// Describes a pitch-salience series: value i of every frame measures the pitch whose
// centre frequency in Hz is getPitchFrequencies()[i].
class PitchResultInfo : public CTimeSeries<float>::TimeSeriesInfo
{
public:
    PitchResultInfo() = default;
    explicit PitchResultInfo(const Vector<float>& pitchFrequenciesInHz) : m_PitchFrequencies(pitchFrequenciesInHz) {}

    Vector<float>& getPitchFrequencies() { return m_PitchFrequencies; }
    const Vector<float>& getPitchFrequencies() const { return m_PitchFrequencies; }
    int getNumPitches() const { return m_PitchFrequencies.size(); }

private:
    Vector<float> m_PitchFrequencies;
};
