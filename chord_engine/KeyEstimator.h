#pragma once

#include <vector>

// The key of a song and where it changes, from the chroma the chord decoding reads.
//
// Global key: the whole song's pitch-class distribution (treble plus bass chroma) is
// correlated with a key profile rotated to each of the 24 keys, the best correlation wins
// (Krumhansl and Schmuckler's key-finding algorithm, Krumhansl 1990, "Cognitive foundations
// of musical pitch"; profiles of Krumhansl-Kessler 1982 or Temperley 1999).
// Local keys: each second's distribution scored by the log of each key's profile, decoded by
// Viterbi over an HMM of the 24 keys whose self-transition outweighs a change (after Noland
// and Sandler 2006, "Key estimation using a hidden Markov model"), so the key changes only
// where the music stays in another key for a while.
//
// Pure computation on the caller's thread; no state is kept between calls.
class KeyEstimator
{
public:
    enum class Profile
    {
        krumhanslKessler,
        temperley
    };

    // Tonic 0 = C .. 11 = B; -1 when there was nothing to judge (silence).
    struct Key
    {
        int tonic = -1;
        bool minor = false;
        float confidence = 0.0f; // 0..1: the share of the key among all 24 (softmax of the correlations)
    };

    struct Segment
    {
        double startSeconds = 0.0;
        double endSeconds = 0.0;
        Key key;
    };

    struct Estimate
    {
        Key global;
        std::vector<Segment> segments; // cover 0 .. duration in time order; empty for silence
    };

    struct Settings
    {
        // Krumhansl-Kessler found more keys than Temperley's on the training songs (weighted
        // score 0.935 against 0.831 with the bass counted fully); the bass at half weight.
        Profile profile = Profile::krumhanslKessler;
        float bassWeight = 0.5f;             // bass chroma against treble chroma in the key's pitch distribution
        double stepSeconds = 1.0;            // the local decoding's time step
        float evidenceScale = 1.0f;          // weight of one step's log-likelihood in the local decoding
        float changeCost = 4.0f;             // log-probability cost of a key change against staying
        double minimumSegmentSeconds = 12.0; // shorter local keys join their neighbour
        float sharpness = 40.0f;             // softmax scale on correlations for the confidences
    };

    // times: one per frame (seconds, ascending); stacked: 24 values per frame, treble chroma
    // (12, C first) then bass chroma (12). durationSeconds ends the last segment.
    static Estimate estimate(const std::vector<float>& times, const std::vector<float>& stacked, double durationSeconds,
                             const Settings& settings);
    static Estimate estimate(const std::vector<float>& times, const std::vector<float>& stacked, double durationSeconds)
    {
        return estimate(times, stacked, durationSeconds, Settings());
    }

    // Pearson correlation of a 12-bin distribution with the profile of every key:
    // out[k] for k = tonic (major), out[12 + k] for k = tonic (minor).
    static void correlateWithKeys(const float* distribution, Profile profile, float* out24);
};
