/*
 * Runs the audio front end of the chord engine. process() mixes each block to a mono sum,
 * resamples it and cuts it into overlapping frames; processFrame() turns each frame into treble
 * and bass pitch salience and appends it, with its time stamp, to the two compact series.
 * finishProcess() must follow the last block: it frames the samples still buffered and estimates
 * the tuning from the mean treble salience. getStackedTrebleAndBassChroma() then folds each stored
 * frame into 12 treble and 12 bass chroma values with that tuning, optionally after taking off
 * each pitch's decaying tail. The series can also be copied out, replaced or adopted, and the
 * chroma is then built from them.
 */
#include "chord_engine/ChromagramExtraction.h"

#include "chord_engine/PitchResultInfo.h"
#include "chord_engine/SimpleChroma.h"
#include "dsp/Resample.h"
#include "dsp/tezVecLib.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{
constexpr int kNumChromaValues = 12;

// Late reverberation taken off one frame of pitch salience: peaks holds each pitch's
// recent peak, falling by decay a frame.
void suppressTail(float* pitches, float* peaks, int numPitches, float share, float decay)
{
    // The subtraction uses the peak from before this frame, and the peak is then updated from the
    // unreduced value. Example: share 0.5, peak 2, value 3 gives 3 - 1 = 2 out, and the new peak
    // is 3 x decay.
    for (int k = 0; k < numPitches; ++k)
    {
        const float value = pitches[k];
        pitches[k] = std::max(0.0f, value - share * peaks[k]);
        peaks[k] = decay * std::max(peaks[k], value);
    }
}

// Treble then bass chroma of one frame, each divided by its L1 norm.
void normaliseChroma(float* chroma)
{
    float plainSum = 0.0f;
    double norm = 0.0;
    for (int i = 0; i < kNumChromaValues; ++i)
    {
        plainSum += chroma[i];
        norm += std::fabs(chroma[i]);
    }
    // An all-zero half is left as it is, which avoids dividing by zero. Otherwise each value is
    // scaled by 1 / sum of magnitudes: {1, 3, 0 ...} becomes {0.25, 0.75, 0 ...}.
    if (plainSum != 0.0f)
        tezfRealMulC_I(chroma, 1.0f / float(norm), kNumChromaValues);
}
}

ChromagramExtraction::ChromagramExtraction(float sampleRate, int fileSizeInFrames, int channels)
    : inputSampleRate(sampleRate), numChannels(channels), trebleSeries(std::make_unique<CompactPitchSeries>()),
      bassSeries(std::make_unique<CompactPitchSeries>())
{
    if (! (sampleRate > 0.0f))
        throw std::invalid_argument("fSampleRate");
    if (fileSizeInFrames < 1)
        throw std::invalid_argument("iFileSizeInFrames");
    if (channels < 1)
        throw std::invalid_argument("iNumOfChannels");

    monoBuffer.allocate(maxBlockLength, true);
    if (tezCreateInto(resampler, &ResampleCreateInstance, resamplerHalfLength, maxBlockLength, 1, 0, 0) != 0)
        throw std::invalid_argument("fSampleRate");

    // This is room for the resampled output of one full input block, plus a margin of 256. At
    // 44100 Hz, 11025 x 16384 / 44100 = 4096, so 4352 samples.
    resampledLength = int(kAnalysisSampleRate * float(maxBlockLength) / sampleRate) + 256;
    resampledBuffer.allocate(resampledLength, true);
    frameBuffer.allocate(frameLength, true);

    // Half a frame of zeros in front: frame i is centred on resampled sample i x hop.
    blockSource.Init(1, frameLength, frameLength / 2, true);

    pitchExtraction.initialize();

    // The chroma series grows in steps of about 5 s of frames: 11025 x 5 / 512 = 107.7, rounded to
    // 108.
    chromaGrowthStep = int(kAnalysisSampleRate * 5.0f / float(hopLength) + 0.5f); // about 5 s
    trebleSeries->init(Lumo::PitchExtraction::kNumTreblePitches);
    bassSeries->init(Lumo::PitchExtraction::kNumBassPitches);

    Vector<float> treblePitchFreqs(Lumo::PitchExtraction::kNumTreblePitches),
        bassPitchFreqs(Lumo::PitchExtraction::kNumBassPitches);
    pitchExtraction.getTreblePitchFreqs(treblePitchFreqs);
    pitchExtraction.getBassPitchFreqs(bassPitchFreqs);
    trebleSeries->setInfo(new PitchResultInfo(treblePitchFreqs));
    bassSeries->setInfo(new PitchResultInfo(bassPitchFreqs));

    trebleFrame.allocate(Lumo::PitchExtraction::kNumTreblePitches, true);
    bassFrame.allocate(Lumo::PitchExtraction::kNumBassPitches, true);

    // Tuning estimation works on the treble pitch axis, so it gets that axis's first frequency and
    // resolution.
    tuningEstimation.initialize(pitchExtraction.getTreblePitchFreq(0), pitchExtraction.getNumBinsPerSemitone(),
                                Lumo::PitchExtraction::kNumTreblePitches);
}

ChromagramExtraction::~ChromagramExtraction() = default;

bool ChromagramExtraction::process(const float* const* data, int numFrames)
{
    // This is rejected before anything is touched: the mono and resampled buffers are sized for at
    // most maxBlockLength input samples.
    if (numFrames > maxBlockLength)
        return false;
    if (numFrames < 1)
        return true;

    // Sum, not average: inverted channels cancel.
    float* mono = monoBuffer.data();
    std::copy(data[0], data[0] + numFrames, mono);
    for (int channel = 1; channel < numChannels; ++channel)
        tezfRealAdd_I(mono, data[channel], numFrames);

    // The resampler may return fewer samples than it is given, or none for a short block. Zero is
    // not an error; the block simply adds no frames yet.
    const int numResampled =
        Resample(resampler.get(), mono, resampledBuffer.data(), 1, numFrames, inputSampleRate, kAnalysisSampleRate);
    if (numResampled < 1)
        return true;

    const float* resampled = resampledBuffer.data();
    float* frame = frameBuffer.data();
    blockSource.SetDataPtr(&resampled, numResampled);
    // Each full frame is analysed, then the read position moves on by one hop, so neighbouring
    // frames overlap by frameLength - hopLength samples. Samples that do not yet fill a frame stay
    // in blockSource for the next call or for finishProcess().
    while (blockSource.GetBlock(&frame, frameLength))
    {
        processFrame(frameBuffer);
        blockSource.IncrementIndex(hopLength);
    }
    blockSource.ReleaseDataPtr();
    return true;
}

void ChromagramExtraction::processFrame(const Vector<float>& frame)
{
    pitchExtraction.process(frame, trebleFrame, bassFrame);
    // The stamp comes from the frame's index, not from the audio consumed. Frame 10 at a hop of
    // 512 gets 5120 / 11025 = 0.464 s.
    const float timeStamp = float(frameCounter * hopLength) / kAnalysisSampleRate;
    trebleSeries->append(trebleFrame.data(), timeStamp);
    bassSeries->append(bassFrame.data(), timeStamp);
    ++frameCounter;
}

void ChromagramExtraction::finishProcess()
{
    float* frame = frameBuffer.data();
    // The frame is zeroed first, so everything after the flushed samples is zero.
    tezfSetZero(frame, frameLength);
    const int numBuffered = blockSource.FlushBuffer(&frame);

    // Frames centred on buffered samples, at least one so the series never ends empty.
    const float x = std::floor(float(numBuffered - frameLength / 2) / float(hopLength));
    const int numTailFrames = std::max(1, int(x) + 1);
    for (int i = 1; i <= numTailFrames; ++i)
    {
        processFrame(frameBuffer);
        if (i == numTailFrames)
            break;
        // Everything after the buffered samples is zero, so a plain shift keeps the rest.
        std::copy(frame + hopLength, frame + frameLength, frame);
        std::fill(frame + frameLength - hopLength, frame + frameLength, 0.0f);
    }

    const int numFrames = trebleSeries->getNumFrames();
    Vector<float> average(Lumo::PitchExtraction::kNumTreblePitches);
    Vector<float> pitches(trebleSeries->getDimension());
    for (int i = 0; i < numFrames; ++i)
    {
        trebleSeries->readFrame(i, pitches.data());
        tezfRealAdd_I(average.data(), pitches.data(), Lumo::PitchExtraction::kNumTreblePitches);
    }
    // numFrames is at least 1 here, because the tail loop above appends at least one frame.
    tezfRealMulC_I(average.data(), 1.0f / float(numFrames), Lumo::PitchExtraction::kNumTreblePitches);
    tuningFrequency = tuningEstimation.estimateTuningFrequency(average);
}

bool ChromagramExtraction::isAcceptedTuningFrequency(float hz)
{
    const double value = hz;
    return value >= 427.47405373964904 && value <= 452.89298451295275;
}

bool ChromagramExtraction::setTuningFrequency(float hz)
{
    if (! isAcceptedTuningFrequency(hz))
        return false;
    tuningFrequency = hz;
    return true;
}

CTimeSeries<float>* ChromagramExtraction::getStackedTrebleAndBassChroma() const
{
    return getStackedTrebleAndBassChroma(Shaping());
}

CTimeSeries<float>* ChromagramExtraction::getStackedTrebleAndBassChroma(const Shaping& shaping) const
{
    const int numFrames = trebleSeries->getNumFrames();
    auto* stacked = new CTimeSeries<float>();
    try
    {
        stacked->init(numFrames, 2 * kNumChromaValues, chromaGrowthStep);

        const auto* trebleInfo = dynamic_cast<const PitchResultInfo*>(trebleSeries->getInfo());
        const auto* bassInfo = dynamic_cast<const PitchResultInfo*>(bassSeries->getInfo());
        SimpleChroma trebleFolder(trebleInfo->getPitchFrequencies(), tuningFrequency);
        SimpleChroma bassFolder(bassInfo->getPitchFrequencies(), tuningFrequency);

        Vector<float> treblePitches(trebleSeries->getDimension()), bassPitches(bassSeries->getDimension());
        Vector<float> trebleChroma(kNumChromaValues), bassChroma(kNumChromaValues);
        // Suppression is optional. Without it, the peak buffers are empty and the pitches are
        // folded as stored.
        const bool suppress = shaping.tailSuppression > 0.0f;
        Vector<float> treblePeaks(suppress ? trebleSeries->getDimension() : 0, true);
        Vector<float> bassPeaks(suppress ? bassSeries->getDimension() : 0, true);
        // The frame period from the stamps: a loaded analysis brings its own.
        float period = float(hopLength) / kAnalysisSampleRate;
        // The period is taken from the first two stamps only when they increase. Otherwise the
        // current hop is used.
        if (numFrames >= 2 && trebleSeries->getTimeStamp(1) > trebleSeries->getTimeStamp(0))
            period = trebleSeries->getTimeStamp(1) - trebleSeries->getTimeStamp(0);
        // decay is the per-frame factor that halves the peak every tailHalfLifeInS, with the
        // half-life floored at 1 ms. At the default hop (0.0464 s) and 0.2 s this is 2^-0.232,
        // about 0.85.
        const float decay = std::exp2(-period / std::max(shaping.tailHalfLifeInS, 1e-3f));
        float stackedFrame[2 * kNumChromaValues];
        for (int i = 0; i < numFrames; ++i)
        {
            trebleSeries->readFrame(i, treblePitches.data());
            bassSeries->readFrame(i, bassPitches.data());
            if (suppress)
            {
                suppressTail(treblePitches.data(), treblePeaks.data(), treblePitches.size(), shaping.tailSuppression,
                             decay);
                suppressTail(bassPitches.data(), bassPeaks.data(), bassPitches.size(), shaping.tailSuppression, decay);
            }
            trebleFolder.process(treblePitches);
            trebleFolder.getResult(trebleChroma);
            bassFolder.process(bassPitches);
            bassFolder.getResult(bassChroma);
            std::copy(trebleChroma.begin(), trebleChroma.end(), stackedFrame);
            std::copy(bassChroma.begin(), bassChroma.end(), stackedFrame + kNumChromaValues);
            // Treble and bass are normalised separately, so each half sums to 1 in magnitude
            // unless it is all zero.
            normaliseChroma(stackedFrame);
            normaliseChroma(stackedFrame + kNumChromaValues);
            stacked->append(stackedFrame, trebleSeries->getTimeStamp(i));
        }
    }
    catch (...)
    {
        delete stacked;
        throw;
    }
    return stacked;
}

bool ChromagramExtraction::copySeries(const CompactPitchSeries& from, CTimeSeries<float>& to)
{
    // The target must be empty and sized to the exact frame count and dimension; otherwise nothing
    // is written.
    if (to.getNumFrames() != 0 || to.getCapacity() != from.getNumFrames() || to.getDimension() != from.getDimension())
        return false;
    Vector<float> values(from.getDimension());
    for (int i = 0; i < from.getNumFrames(); ++i)
    {
        from.readFrame(i, values.data());
        to.append(values.data(), from.getTimeStamp(i));
    }
    // Pitch frequencies are copied only when the info is a PitchResultInfo. Otherwise the target's
    // info is left alone.
    if (const auto* info = dynamic_cast<const PitchResultInfo*>(from.getInfo()))
        to.setInfo(new PitchResultInfo(info->getPitchFrequencies()));
    return true;
}

bool ChromagramExtraction::getTreblePitches(CTimeSeries<float>& out) const
{
    return copySeries(*trebleSeries, out);
}

bool ChromagramExtraction::getBassPitches(CTimeSeries<float>& out) const
{
    return copySeries(*bassSeries, out);
}

void ChromagramExtraction::replaceSeries(CompactPitchSeries& stored, const CTimeSeries<float>& series)
{
    // init() keeps the old info. It is replaced below only when the source carries a
    // PitchResultInfo, so a source without one leaves the previous pitch axis in place.
    stored.init(series.getDimension());
    for (int i = 0; i < series.getNumFrames(); ++i)
        stored.append(series.getFrame(i), series.getTimeStamp(i));
    if (const auto* info = dynamic_cast<const PitchResultInfo*>(series.getInfo()))
        stored.setInfo(new PitchResultInfo(info->getPitchFrequencies()));
}

void ChromagramExtraction::setTreblePitches(const CTimeSeries<float>& series)
{
    replaceSeries(*trebleSeries, series);
}

void ChromagramExtraction::setBassPitches(const CTimeSeries<float>& series)
{
    replaceSeries(*bassSeries, series);
}

void ChromagramExtraction::adoptPitchSeries(std::unique_ptr<CompactPitchSeries> treble,
                                            std::unique_ptr<CompactPitchSeries> bass) noexcept
{
    // These are two pointer moves, which cannot throw, so both series are replaced together.
    trebleSeries = std::move(treble);
    bassSeries = std::move(bass);
}

void ChromagramExtraction::setHopsizeInS(float seconds)
{
    // The hop is rounded to whole samples (0.0464 s becomes 512). It affects later frames'
    // stepping and stamps, but not chromaGrowthStep, which was fixed by the constructor.
    hopLength = int(std::lround(kAnalysisSampleRate * seconds));
}

float ChromagramExtraction::getCurrentTimeStamp() const
{
    // This is the stamp the next analysed frame will receive.
    return float(frameCounter * hopLength) / kAnalysisSampleRate;
}
