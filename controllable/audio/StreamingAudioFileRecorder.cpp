/*
 * Records the audio passing through a chained stage into a WAV file. prepareToPlay resolves and
 * checks the target, opens a temporary file and a JUCE WAV writer, and hands the writer to a
 * ThreadedWriter on writerThread. getNextAudioBlock first pulls the input into the caller's
 * buffer, then queues that audio. finishRecording is called by releaseResources, by the destructor
 * and by the next prepareToPlay; it flushes the writer and renames the temporary file over the
 * target.
 */
#include "controllable/audio/StreamingAudioFileRecorder.h"
#include "controllable/api/ParameterType.h"

namespace tezControllableAudio
{
StreamingAudioFileRecorder::StreamingAudioFileRecorder(int bits)
    : outputFileName(tezControllableAPI::ParameterType::STRING->createParameter("outputFileName")),
      replaceExistingFile(tezControllableAPI::ParameterType::BOOL->createParameter("replaceExistingFile")),
      bitsPerSample(bits)
{
    outputFileName.getParameterDef()->setDescription("The local file to write the audio output to.");
    outputFileName.getParameterDef()->setLongDescription(
        "This path can be either absolute, or relative to the current working directory.");
    addParameter(outputFileName.getParameterDef(), false);
    replaceExistingFile.defaultValue = false;
    addParameter(replaceExistingFile.getParameterDef(), false);
}

StreamingAudioFileRecorder::~StreamingAudioFileRecorder()
{
    finishRecording();
    // The writer thread is stopped only after finishRecording has deleted the writer it served,
    // waiting up to 2000 ms.
    writerThread.stopThread(2000);
}

void StreamingAudioFileRecorder::prepareToPlay(int samplesPerBlockExpected, double sampleRate)
{
    const juce::String path = outputFileName.getValue();
    if (path.isEmpty())
        return;
    // An open recording is completed before a new target is chosen, so a second prepareToPlay
    // starts a fresh file.
    finishRecording();

    targetFile = juce::File::isAbsolutePath(path) ? juce::File(path)
                                                  : juce::File::getCurrentWorkingDirectory().getChildFile(path);
    if (targetFile.exists() && ! replaceExistingFile.getValue())
        return;
    if (targetFile.isDirectory())
        return;

    auto temporary = std::make_unique<juce::TemporaryFile>(targetFile);
    std::unique_ptr<juce::OutputStream> stream(temporary->getFile().createOutputStream(16384));
    if (stream == nullptr)
        return;
    std::unique_ptr<juce::AudioFormatWriter> writer(juce::WavAudioFormat().createWriterFor(
        stream.get(), sampleRate, (unsigned int) juce::jlimit(1, maxChannels, numChannels), bitsPerSample, {}, 0));
    if (writer == nullptr)
        return;       // the stream goes with its unique_ptr, the temporary file with its owner
    stream.release(); // the writer owns it now

    // A second of audio (at least 8 blocks) between the audio thread and the disk.
    const int fifoSamples = juce::jmax(samplesPerBlockExpected * 8, (int) sampleRate, 8192);
    silence.assign((size_t) juce::jmax(512, samplesPerBlockExpected), 0.0f);
    writerThread.startThread();
    temporaryFile = std::move(temporary);
    threadedWriter =
        std::make_unique<juce::AudioFormatWriter::ThreadedWriter>(writer.release(), writerThread, fifoSamples);
}

void StreamingAudioFileRecorder::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    // The input writes into the caller's buffer first, so what is recorded is exactly what this
    // stage passes on.
    if (auto* chainedInput = getChainedInput())
        if (auto* inputSource = chainedInput->getAudioSource())
            inputSource->getNextAudioBlock(info);
    if (threadedWriter == nullptr || info.buffer == nullptr || info.numSamples <= 0)
        return;
    // The writer reads every one of its channels: those the block lacks are
    // fed from a silent buffer made in prepareToPlay, in chunks of its length.
    const int writerChannels = juce::jmin(juce::jmax(1, numChannels), maxChannels);
    const int chunkLength = juce::jmax(1, (int) silence.size());
    // With a 1024-sample block and a 512-sample silent buffer, the block is written as two chunks
    // of 512.
    for (int done = 0; done < info.numSamples; done += chunkLength)
    {
        const int numToWrite = juce::jmin(chunkLength, info.numSamples - done);
        const float* channels[maxChannels] = {};
        for (int channel = 0; channel < writerChannels; ++channel)
            channels[channel] = channel < info.buffer->getNumChannels()
                                    ? info.buffer->getReadPointer(channel, info.startSample + done)
                                    : silence.data();
        threadedWriter->write(channels, numToWrite);
    }
}

void StreamingAudioFileRecorder::releaseResources()
{
    finishRecording();
}

void StreamingAudioFileRecorder::finishRecording()
{
    // Deleting the threaded writer writes what is still queued and completes the file.
    threadedWriter.reset();
    // A temporary file is kept only when prepareToPlay got as far as making the writer, so only
    // then is there audio to move into place.
    if (temporaryFile != nullptr)
    {
        // Replaces the target with the recorded audio; a JUCE TemporaryFile deletes its file when
        // destroyed, so resetting it without this would drop the recording.
        temporaryFile->overwriteTargetFileWithTemporary();
        temporaryFile.reset();
    }
}
}
