// Chords and beats of audio made in memory: four bars of C major, then four of G major,
// plucked on every beat at 120 beats per minute, fed to the core in blocks as a stream.
#include "core/AnalysisCore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

int main()
{
    const double rate = 44100.0, beatSeconds = 0.5, pi = 3.14159265358979;
    const double chords[2][3] = {{261.63, 329.63, 392.00}, {196.00, 246.94, 293.66}};
    std::vector<float> samples(static_cast<size_t>(rate * 16.0));
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double t = static_cast<double>(i) / rate;
        double value = 0.0;
        for (double frequency : chords[t < 8.0 ? 0 : 1])
            for (int partial = 1; partial <= 4; ++partial)
                value += std::sin(2.0 * pi * frequency * partial * t) / partial;
        samples[i] = static_cast<float>(0.1 * value * std::exp(-4.0 * std::fmod(t, beatSeconds)));
    }

    AnalysisCore core;
    bool ok = core.prepare(rate, 1);
    for (size_t start = 0; ok && start < samples.size(); start += 4096)
    {
        const float* channels[] = {samples.data() + start};
        ok = core.process(channels, static_cast<int>(std::min<size_t>(4096, samples.size() - start)));
    }
    if (!ok || !core.finish())
    {
        std::fprintf(stderr, "analysis failed: %s\n", core.errorMessage().c_str());
        return 1;
    }
    if (!core.warnings().empty())
        std::fprintf(stderr, "warning: %s\n", core.warnings().c_str());

    const ChordAnalysis& result = core.result();
    for (const ChordAnalysis::Chord& chord : result.chords)
        std::printf("chord %.3f %.3f %s\n", chord.startSeconds, chord.endSeconds, chord.label.c_str());
    for (const ChordAnalysis::Beat& beat : result.beats)
        std::printf("beat %.3f %d\n", beat.seconds, beat.positionInBar);
    std::printf("tempo %.1f\n", result.tempoBpm);
    return 0;
}
