/*
 * Tests ChromagramExtraction by feeding it synthetic sines and chord progressions and checking the
 * treble and bass pitch series, the frame timing and the stacked 24-value chroma it derives. Each
 * test follows the order the class needs: construct, call process block by block, call
 * finishProcess once, then read the results. streamInBlocks does the streaming; frameOf and
 * frameSum read single frames back out of a CompactPitchSeries. Later tests also write edited
 * pitch series back with setTreblePitches and setBassPitches and check how
 * getStackedTrebleAndBassChroma folds them, both plain and with tail suppression.
 */
#include "chord_engine/ChromagramExtraction.h"
#include "chord_engine/PitchResultInfo.h"
#include "support/ChordTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Streams channels (all of the same length) in blocks of blockSize frames.
void streamInBlocks(ChromagramExtraction& extraction, const std::vector<std::vector<float>>& channels, int blockSize)
{
    // The length comes from the first channel only, so every channel must be at least this long.
    const int length = int(channels[0].size());
    std::vector<const float*> pointers(channels.size());
    for (int start = 0; start < length; start += blockSize)
    {
        for (size_t c = 0; c < channels.size(); ++c)
            pointers[c] = channels[c].data() + start;
        // The last block is cut to the frames that remain. For example, 5512 frames in blocks of
        // 1000 end with a block of 512. process returns false for a refused block, as the
        // too-long-block test shows.
        ASSERT_TRUE(extraction.process(pointers.data(), std::min(blockSize, length - start)));
    }
}

// readFrame fills a buffer of getDimension values, so the vector is sized to match before the
// call.
std::vector<float> frameOf(const CompactPitchSeries& series, int frame)
{
    std::vector<float> values(static_cast<size_t>(series.getDimension()));
    series.readFrame(frame, values.data());
    return values;
}

float frameSum(const CompactPitchSeries& series, int frame)
{
    float sum = 0.0f;
    for (float value : frameOf(series, frame))
        sum += value;
    return sum;
}
}

TEST(ChromagramExtraction, InvalidArgumentsNameTheArgument)
{
    struct Case
    {
        float rate;
        int size;
        int channels;
        const char* text;
    };
    // Each case breaks exactly one constructor argument, so the exception text must be that
    // argument's name: a zero or negative rate, a zero size, or zero channels.
    for (const auto& c : { Case { 0.0f, 100, 1, "fSampleRate" }, Case { -44100.0f, 100, 1, "fSampleRate" },
                           Case { 44100.0f, 0, 1, "iFileSizeInFrames" }, Case { 44100.0f, 100, 0, "iNumOfChannels" } })
    {
        try
        {
            ChromagramExtraction extraction(c.rate, c.size, c.channels);
            // Reaching this line means the constructor accepted an invalid argument.
            ADD_FAILURE() << "no exception for " << c.text;
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
    }
}

TEST(ChromagramExtraction, TenSecondsOfStereoGiveFramesEvery512Samples)
{
    ChromagramExtraction extraction(44100.0f, 441000, 2);
    const auto tone = ChordTestSignals::makeSine(44100.0, 440.0, 441000, 0.3f);
    streamInBlocks(extraction, { tone, tone }, 512);
    extraction.finishProcess();

    // The frames are centred every 512 samples over the whole resampled stream
    // (110250 samples, less the resampler's short look-ahead): 216 centres.
    const auto& treble = extraction.getTrebleSeries();
    EXPECT_GE(extraction.getNumObservations(), 215);
    EXPECT_LE(extraction.getNumObservations(), 217);
    EXPECT_EQ(extraction.getBassSeries().getNumFrames(), extraction.getNumObservations());
    for (int i = 0; i < extraction.getNumObservations(); ++i)
    {
        // Exact equality holds because the test builds each timestamp the same way: a hop of 512
        // samples at the internal 11025 Hz rate, about 46.4 ms per frame.
        EXPECT_EQ(treble.getTimeStamp(i), float(i * 512) / 11025.0f) << "frame " << i;
        EXPECT_EQ(extraction.getBassSeries().getTimeStamp(i), treble.getTimeStamp(i)) << "frame " << i;
    }
    // The treble series has 256 pitch bins and the bass series 112, whatever the input rate.
    EXPECT_EQ(treble.getDimension(), 256);
    EXPECT_EQ(extraction.getBassSeries().getDimension(), 112);
}

TEST(ChromagramExtraction, EmptyStreamStillGivesOneFrame)
{
    ChromagramExtraction extraction(48000.0f, 48000, 1);
    // With no samples processed, finishProcess still yields a single frame, whose treble bins sum
    // to zero.
    extraction.finishProcess();
    ASSERT_EQ(extraction.getNumObservations(), 1);
    EXPECT_EQ(frameSum(extraction.getTrebleSeries(), 0), 0.0f);
    std::unique_ptr<CTimeSeries<float>> chroma(extraction.getStackedTrebleAndBassChroma());
    ASSERT_EQ(chroma->getNumFrames(), 1);
    EXPECT_EQ(chroma->getDimension(), 24);
}

TEST(ChromagramExtraction, ShortStreamGivesTailFramesOverItsSamples)
{
    // 0.5 s at 11025 Hz: 5512 samples, centres 0, 512, ... 5120: 11 frames.
    ChromagramExtraction extraction(11025.0f, 5512, 1);
    // The 220 Hz tone fills the whole 5512 frames. With blocks of 1000 the stream ends on a
    // 512-frame block.
    const auto tone = ChordTestSignals::makeSine(11025.0, 220.0, 5512);
    streamInBlocks(extraction, { tone }, 1000);
    extraction.finishProcess();
    EXPECT_GE(extraction.getNumObservations(), 10);
    EXPECT_LE(extraction.getNumObservations(), 11);
}

TEST(ChromagramExtraction, InvertedStereoMixesToSilence)
{
    ChromagramExtraction extraction(44100.0f, 88200, 2);
    // Two seconds of a 261.63 Hz tone. The right channel is its exact negation, so mixing the
    // channels cancels every sample.
    auto left = ChordTestSignals::makeSine(44100.0, 261.63, 88200, 0.4f);
    auto right = left;
    for (auto& s : right)
        s = -s;
    streamInBlocks(extraction, { left, right }, 512);
    extraction.finishProcess();
    ASSERT_GT(extraction.getNumObservations(), 1);
    for (int i = 0; i < extraction.getNumObservations(); ++i)
    {
        // An exact zero sum in every frame shows that the channels are mixed before any analysis.
        EXPECT_EQ(frameSum(extraction.getTrebleSeries(), i), 0.0f) << "frame " << i;
        EXPECT_EQ(frameSum(extraction.getBassSeries(), i), 0.0f) << "frame " << i;
    }
}

TEST(ChromagramExtraction, BlockSizeDoesNotChangeTheResult)
{
    const auto signal = ChordTestSignals::makeProgression({ { 0, false, 1.5 }, { 9, true, 1.5 } }, 48000.0);
    ChromagramExtraction reference(48000.0f, 1000, 1);
    // The reference run uses blocks of 16384, the largest size process accepts. The other sizes,
    // including 1, 7 and 4097, split the stream across hop boundaries at different points.
    streamInBlocks(reference, { signal }, 16384);
    reference.finishProcess();
    for (int blockSize : { 1, 7, 512, 4097 })
    {
        ChromagramExtraction extraction(48000.0f, 1000, 1);
        streamInBlocks(extraction, { signal }, blockSize);
        extraction.finishProcess();
        ASSERT_EQ(extraction.getNumObservations(), reference.getNumObservations()) << "blocks of " << blockSize;
        for (int frame = 0; frame < reference.getNumObservations(); ++frame)
            ASSERT_EQ(frameOf(extraction.getTrebleSeries(), frame), frameOf(reference.getTrebleSeries(), frame))
                << "blocks of " << blockSize << ", frame " << frame;
        // The estimated tuning must not depend on how the input was split into blocks either.
        EXPECT_EQ(extraction.getTuningFrequency(), reference.getTuningFrequency());
    }
}

TEST(ChromagramExtraction, TooLongBlockIsRefusedAndConsumesNothing)
{
    ChromagramExtraction extraction(44100.0f, 44100, 1);
    // One frame longer than the 16384-frame limit.
    std::vector<float> block(16385, 0.5f);
    const float* pointer = block.data();
    // A refused block must consume nothing, so the same pointer can be passed again with a smaller
    // count.
    EXPECT_FALSE(extraction.process(&pointer, 16385));
    EXPECT_TRUE(extraction.process(&pointer, 16384));
    extraction.finishProcess();
    // 16384 samples at 44.1 kHz are 4096 at 11025 Hz: about 8 frames, none from the refused block.
    EXPECT_LE(extraction.getNumObservations(), 9);
}

TEST(ChromagramExtraction, TuningIsAcceptedWithinHalfASemitone)
{
    ChromagramExtraction extraction(44100.0f, 44100, 1);
    EXPECT_TRUE(extraction.setTuningFrequency(440.0f));
    // This value and the next lie at the half-semitone edges around 440 Hz (440·2^(±1/24)) and are
    // accepted. 427 and 453 lie just outside the band and are refused.
    EXPECT_TRUE(extraction.setTuningFrequency(427.474054f));
    EXPECT_TRUE(extraction.setTuningFrequency(452.892985f));
    EXPECT_FALSE(extraction.setTuningFrequency(427.0f));
    EXPECT_FALSE(extraction.setTuningFrequency(453.0f));
    // NaN fails every comparison and is refused as well.
    EXPECT_FALSE(extraction.setTuningFrequency(std::numeric_limits<float>::quiet_NaN()));
    // Refused calls leave the tuning unchanged, so the last accepted value is still stored.
    EXPECT_EQ(extraction.getTuningFrequency(), 452.892985f);
}

TEST(ChromagramExtraction, StackedChromaShowsTheTriadAndTheBass)
{
    ChromagramExtraction extraction(22050.0f, 22050 * 2, 1);
    const auto signal = ChordTestSignals::makeProgression({ { 0, false, 2.0 } }, 22050.0); // C major, bass C
    streamInBlocks(extraction, { signal }, 512);
    extraction.finishProcess();
    std::unique_ptr<CTimeSeries<float>> chroma(extraction.getStackedTrebleAndBassChroma());
    ASSERT_EQ(chroma->getNumFrames(), extraction.getNumObservations());
    ASSERT_EQ(chroma->getDimension(), 24);

    // A middle frame keeps onset and edge frames out of the check.
    const int frame = chroma->getNumFrames() / 2;
    const float* values = chroma->getFrame(frame);
    float trebleNorm = 0.0f, bassNorm = 0.0f;
    for (int i = 0; i < 12; ++i)
    {
        trebleNorm += values[i];
        bassNorm += values[12 + i];
    }
    // Each half of the stacked frame, treble 0 to 11 and bass 12 to 23, is normalised on its own
    // to sum to 1.
    EXPECT_NEAR(trebleNorm, 1.0f, 1e-5f);
    EXPECT_NEAR(bassNorm, 1.0f, 1e-5f);

    std::vector<int> order(12);
    for (int i = 0; i < 12; ++i)
        order[size_t(i)] = i;
    // Sorting by value puts the three strongest pitch classes first. Sorting those three by index
    // lets them be compared with C, E and G (0, 4, 7) in any order.
    std::sort(order.begin(), order.end(), [values](int a, int b) { return values[a] > values[b]; });
    std::sort(order.begin(), order.begin() + 3);
    EXPECT_EQ(order[0], 0);
    EXPECT_EQ(order[1], 4);
    EXPECT_EQ(order[2], 7);
    // The strongest bass pitch class must be C, at index 0 of the bass half.
    EXPECT_EQ(int(std::max_element(values + 12, values + 24) - (values + 12)), 0);
    EXPECT_EQ(chroma->getTimeStamp(frame), extraction.getTrebleSeries().getTimeStamp(frame));
}

TEST(ChromagramExtraction, PitchSeriesCopiesNeedAnEmptySeriesOfTheRightShape)
{
    ChromagramExtraction extraction(44100.0f, 44100, 1);
    const auto tone = ChordTestSignals::makeSine(44100.0, 330.0, 44100);
    streamInBlocks(extraction, { tone }, 512);
    extraction.finishProcess();
    const int n = extraction.getNumObservations();

    // A copy succeeds only into a series with exactly getNumObservations frames of capacity, the
    // treble dimension of 256 and no frames yet. Each target below breaks one of these.
    CTimeSeries<float> wrongCapacity, wrongDimension, notEmpty, right;
    wrongCapacity.init(n + 1, 256, 1);
    wrongDimension.init(n, 112, 1);
    notEmpty.init(n, 256, 1);
    const std::vector<float> frame(256, 1.0f);
    notEmpty.append(frame.data(), 0.0f);
    right.init(n, 256, 1);
    EXPECT_FALSE(extraction.getTreblePitches(wrongCapacity));
    EXPECT_FALSE(extraction.getTreblePitches(wrongDimension));
    EXPECT_FALSE(extraction.getTreblePitches(notEmpty));
    // A refused copy leaves the target with no frames.
    EXPECT_EQ(wrongCapacity.getNumFrames(), 0);
    ASSERT_TRUE(extraction.getTreblePitches(right));
    ASSERT_EQ(right.getNumFrames(), n);
    EXPECT_EQ(right.getFrame(n / 2)[100], frameOf(extraction.getTrebleSeries(), n / 2)[100]);
    // A successful copy attaches a PitchResultInfo that describes the 256-bin pitch axis.
    const auto* info = dynamic_cast<const PitchResultInfo*>(right.getInfo());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getNumPitches(), 256);

    // Written back, the copy replaces the stored series.
    ChromagramExtraction other(44100.0f, 44100, 1);
    // setTreblePitches replaces the stored series, so the observation count follows the copy.
    other.setTreblePitches(right);
    EXPECT_EQ(other.getNumObservations(), n);
    EXPECT_EQ(frameOf(other.getTrebleSeries(), n / 2)[100], right.getFrame(n / 2)[100]);
}

namespace
{
// Treble and bass pitch series on the extraction's own pitch axes: C major held for 30
// frames, then D major while the C major notes ring on, falling by ring a frame.
void setChangeWithRingingNotes(ChromagramExtraction& extraction, float ring)
{
    // The extraction's own series are copied only to read their frequency axes from the attached
    // PitchResultInfo.
    CTimeSeries<float> axes[2];
    axes[0].init(extraction.getNumObservations(), extraction.getNumTreblePitches(), 1);
    axes[1].init(extraction.getNumObservations(), extraction.getNumBassPitches(), 1);
    ASSERT_TRUE(extraction.getTreblePitches(axes[0]));
    ASSERT_TRUE(extraction.getBassPitches(axes[1]));
    // MIDI notes: C4 E4 G4, then D4 F#4 A4. The bass notes are C2 and D2. The two chords share no
    // note, so the old chord's bins hold only ringing after the change.
    const std::vector<int> treble[2] = { { 60, 64, 67 }, { 62, 66, 69 } };
    const int bass[2] = { 36, 38 };
    for (int part = 0; part < 2; ++part)
    {
        const Vector<float>& hz = dynamic_cast<const PitchResultInfo*>(axes[part].getInfo())->getPitchFrequencies();
        // Finds the bin closest to the note, measured by the log of the frequency ratio, so being
        // above or below the note counts the same.
        const auto binOf = [&hz](int midi) {
            const double target = ChordTestSignals::midiToHz(midi);
            int best = 0;
            for (int k = 1; k < hz.size(); ++k)
                if (std::abs(std::log(hz[k] / target)) < std::abs(std::log(hz[best] / target)))
                    best = k;
            return best;
        };
        CTimeSeries<float> series;
        // Always 60 frames, whatever the extraction had, so later reads see 60 observations.
        series.init(60, hz.size(), 1);
        series.setInfo(new PitchResultInfo(hz));
        std::vector<float> frame((size_t) hz.size());
        for (int i = 0; i < 60; ++i)
        {
            std::fill(frame.begin(), frame.end(), 0.0f);
            const int chord = i < 30 ? 0 : 1;
            // Ringing decays as ring^(i−29). With ring 0.8 that gives 0.8 at frame 30 and about
            // 0.107 at frame 39.
            const float ringing = chord == 0 ? 0.0f : std::pow(ring, float(i - 29));
            if (part == 0)
            {
                for (int midi : treble[chord])
                    frame[(size_t) binOf(midi)] = 1.0f;
                // The ringing is added to the old chord's bins, which are zero at this point from
                // frame 30 on.
                for (int midi : treble[0])
                    frame[(size_t) binOf(midi)] += chord == 1 ? ringing : 0.0f;
            }
            else
            {
                frame[(size_t) binOf(bass[chord])] = 1.0f;
                frame[(size_t) binOf(bass[0])] += chord == 1 ? ringing : 0.0f;
            }
            // The timestamps follow the extraction's own hop of 512 samples at 11025 Hz.
            series.append(frame.data(), float(i) * 512.0f / 11025.0f);
        }
        if (part == 0)
            extraction.setTreblePitches(series);
        else
            extraction.setBassPitches(series);
    }
}

// Sums the chroma values at the given pitch classes. With indexes 0 to 11 this reads the treble
// half.
float share(const float* chroma, const std::vector<int>& pitchClasses)
{
    float sum = 0.0f;
    for (int pc : pitchClasses)
        sum += chroma[pc];
    return sum;
}
}

TEST(ChromagramExtraction, TailSuppressionKeepsHeldNotesAndShortensNotesThatRingOn)
{
    ChromagramExtraction extraction(22050.0f, 22050, 1);
    // The streamed tone only sets up the extraction. Both pitch series are replaced right after.
    streamInBlocks(extraction, { ChordTestSignals::makeSine(22050.0, 262.0, 22050) }, 512);
    extraction.finishProcess();
    // Fixing the tuning at 440 Hz keeps the MIDI-derived bins on the intended pitch classes.
    ASSERT_TRUE(extraction.setTuningFrequency(440.0f));
    setChangeWithRingingNotes(extraction, 0.8f);

    std::unique_ptr<CTimeSeries<float>> plain(extraction.getStackedTrebleAndBassChroma());
    ChromagramExtraction::Shaping shaping;
    EXPECT_EQ(shaping.tailSuppression, 0.0f); // the default folds the salience as it is
    std::unique_ptr<CTimeSeries<float>> same(extraction.getStackedTrebleAndBassChroma(shaping));
    shaping.tailSuppression = 0.6f;
    // A half-life of 0.2 s is about 4.3 frames of 46.4 ms.
    shaping.tailHalfLifeInS = 0.2f;
    std::unique_ptr<CTimeSeries<float>> shaped(extraction.getStackedTrebleAndBassChroma(shaping));
    ASSERT_EQ(shaped->getNumFrames(), 60);
    // The default Shaping must give exactly the same result as the overload without shaping.
    for (int i = 0; i < 60; ++i)
        for (int v = 0; v < 24; ++v)
            ASSERT_EQ(same->getFrame(i)[v], plain->getFrame(i)[v]);

    // A held chord keeps its chroma: each note loses the same share of itself.
    for (int i = 0; i < 30; ++i)
        for (int v = 0; v < 24; ++v)
            EXPECT_NEAR(shaped->getFrame(i)[v], plain->getFrame(i)[v], 1e-5f) << i << " " << v;
    // After the change the old chord's ringing notes weigh less in treble and bass, half
    // as much at once, and are gone within half a second, where they still sound unshaped.
    const std::vector<int> oldTones { 0, 4, 7 };
    // At the first frame of the change the old tones keep less than 55% of their unshaped share.
    EXPECT_LT(share(shaped->getFrame(30), oldTones), 0.55f * share(plain->getFrame(30), oldTones));
    for (int i = 30; i < 60; ++i)
    {
        EXPECT_LT(share(shaped->getFrame(i), oldTones), share(plain->getFrame(i), oldTones)) << i;
        // Index 12 is the bass C, the old chord's ringing bass note.
        EXPECT_LT(shaped->getFrame(i)[12 + 0], plain->getFrame(i)[12 + 0]) << i;
    }
    for (int i = 40; i < 60; ++i)
    {
        // From frame 40, about 0.46 s after the change, the old tones are exactly zero once
        // shaped. Unshaped, they still ring at about 0.8^11 ≈ 0.086 before normalisation.
        EXPECT_EQ(share(shaped->getFrame(i), oldTones), 0.0f) << i;
        EXPECT_EQ(shaped->getFrame(i)[12 + 0], 0.0f) << i;
        EXPECT_GT(share(plain->getFrame(i), oldTones), 0.0f) << i;
    }
}
