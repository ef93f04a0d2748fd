#pragma once
#include <vector>

// The song's main tempo from an onset feature: the feature's autocorrelation over windows
// of 15 s (so a drifting tempo does not smear it), normalised per window so quiet and loud
// passages weigh alike and summed; each tempo is scored by a comb over one to four beat
// periods, the k-th weighing 1/k, less a share of the half-beat lags between them (onsets
// repeating halfway between the beats as strongly as on them say the beat is that half),
// times a log-normal preference for tempi near 120 BPM, the tempo listeners most often tap.
class CTempoSalience
{
public:
    static constexpr float kSlowest = 40.0f;
    static constexpr float kFastest = 220.0f;

    // Tempo in BPM within kSlowest..kFastest, or 0 when the feature is too short or nothing
    // in it repeats (sustained pads, speech).
    // framesPerSecond above 0.
    static float Estimate(const float* feature, int numFrames, float framesPerSecond);
    // The same from the feature's Rises.
    static float EstimateFromRises(const std::vector<float>& rises, float framesPerSecond);
    // How far each value rises above the mean of the second around it, 0 where it does not:
    // a passage louder throughout adds no onsets and no periodicity.
    static std::vector<float> Rises(const float* feature, int numFrames, float framesPerSecond);
    // Autocorrelation at lags 0..maxLag, each window's normalised to 1 at lag 0, averaged
    // over the windows.
    static std::vector<float> Autocorrelation(const float* feature, int numFrames, int window, int maxLag);
    // Score of one tempo against such an autocorrelation, before the tempo preference.
    static float Comb(const std::vector<float>& correlation, float periodFrames);
    // The preference for a tempo: 1 at 120 BPM, falling as a log-normal of 0.7 octaves.
    static float Preference(float bpm);
};
