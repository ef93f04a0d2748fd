/*
 * Analyses the files of a shard on a pool of worker threads while the calling thread redraws a
 * progress bar on the error stream. Workers claim files through an atomic counter, analyse and
 * format each one, and then either write it to the output folder or park its text in a per-file
 * slot. Under one mutex they then report any failure and print every parked result whose
 * predecessors have all finished, so standard output keeps the order of the files. Several JSON
 * results on standard output are wrapped in one array.
 */
#include "tools/BatchRunner.h"

#include "tools/OutputFile.h"
#include "tools/OutputNames.h"
#include "tools/ResultWriter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

namespace
{
// Draws a 30-character bar covering the finished files plus the summed fraction of the unfinished
// ones. With 3 of 8 files done and 0.5 in progress, the fraction is 3.5/8 = 0.4375, giving 13 '#'
// and 17 '-'. The leading carriage return makes each call overwrite the previous bar.
juce::String progressBar(int done, int total, double currentFraction)
{
    constexpr int width = 30;
    // With no files the bar shows full, and the clamp keeps the '#' count within 0 to 30 even if
    // the progress values overshoot.
    const double fraction = total > 0 ? juce::jlimit(0.0, 1.0, (done + currentFraction) / total) : 1.0;
    const int filled = (int) (fraction * width);
    return "\r[" + juce::String::repeatedString("#", filled) + juce::String::repeatedString("-", width - filled)
           + "] " + juce::String(done) + "/" + juce::String(total) + " files";
}
}

BatchRunner::BatchRunner(const AnalyzerOptions& analyzerOptions, std::ostream& output, std::ostream& errors,
                         bool errorsGoToTerminal)
    : options(analyzerOptions), out(output), err(errors), errIsTerminal(errorsGoToTerminal)
{
}

// Returns 1 if the output folder cannot be created, if any file fails or reports a cache error, or
// if standard output ends up bad; otherwise it returns 0.
int BatchRunner::run()
{
    const auto files = options.filesOfShard();
    const int numFiles = files.size();
    const bool toStandardOutput = ! options.hasOutputDirectory();
    // Only several JSON documents on standard output need an enclosing array. A single file prints
    // its document bare, and folder output is written as separate files.
    const bool jsonArray = toStandardOutput && options.format == AnalyzerOptions::Format::json && numFiles > 1;
    const bool showProgress = numFiles > 1;

    if (options.hasOutputDirectory())
    {
        const auto created = options.outputDirectory.createDirectory();
        if (created.failed())
        {
            err << "lumo-analyze: cannot create the output folder " << options.outputDirectory.getFullPathName()
                << ": " << created.getErrorMessage() << "\n";
            return 1;
        }
    }

    FileAnalyzer analyzer(options);
    const OutputNames outputNames(options.files, options.outputDirectory, AnalyzerOptions::extensionFor(options.format));
    std::mutex lock; // guards everything below that the workers share
    // There is one slot per file, indexed like files. A slot holds a successful result's text
    // until it is printed, and stays empty for failures and for folder output.
    std::vector<std::optional<juce::String>> pendingOutput((size_t) numFiles);
    std::vector<bool> finished((size_t) numFiles, false);
    int nextToPrint = 0;
    int numPrinted = 0;
    int numDone = 0;
    bool anyFailed = false;
    // Workers take the next index from nextFile, so each file is analysed by exactly one worker.
    std::atomic<int> nextFile { 0 };
    std::atomic<int> numWorkersRunning { 0 };
    std::condition_variable workersDone;
    // The analyzer writes each file's fraction without the mutex. The atomics live on the heap
    // because a vector cannot grow by copying or moving std::atomic.
    std::vector<std::unique_ptr<std::atomic<double>>> progress;
    for (int i = 0; i < numFiles; ++i)
        progress.push_back(std::make_unique<std::atomic<double>>(0.0));

    // Standard output keeps the order of the files, whatever order they finish in.
    auto printReadyOutput = [&] {
        // Runs under the lock. It walks forward in file order and stops at the first unfinished
        // file, skipping finished files that have no text. If files 0 and 2 have finished and 1 is
        // still running, only 0 prints; 2 waits for 1.
        while (nextToPrint < numFiles && finished[(size_t) nextToPrint])
        {
            if (auto& text = pendingOutput[(size_t) nextToPrint])
            {
                if (jsonArray)
                    out << (numPrinted == 0 ? "[\n" : ",\n");
                out << text->toStdString();
                ++numPrinted;
                text.reset();
            }
            ++nextToPrint;
        }
        out.flush();
    };

    // Blanks the terminal's progress bar so that a message written next starts on a clean line.
    auto clearProgressLine = [&] {
        if (showProgress && errIsTerminal)
            err << "\r" << std::string(60, ' ') << "\r";
    };

    auto worker = [&] {
        for (int index = nextFile++; index < numFiles; index = nextFile++)
        {
            const auto& path = files[index];
            AnalysisResult result;
            juce::String reason;
            // Analysis runs outside the mutex so the workers proceed in parallel. progress[index]
            // lets the main thread read this file's fraction.
            const bool ok = analyzer.analyse(path, result, reason, progress[(size_t) index].get());

            juce::String text;
            if (ok)
            {
                text = ResultWriter::format(result, options.format);
                if (options.hasOutputDirectory())
                {
                    const auto target = outputNames.fileFor(path);
                    juce::String why;
                    if (! OutputFile::write(target, text, why))
                    {
                        reason = "cannot write " + target.getFullPathName() + ": " + why;
                        // A file that was analysed but could not be written counts as failed, and
                        // its text is dropped.
                        text = {};
                    }
                }
            }

            // Reporting, printing and the shared counters all sit behind this one lock until the
            // end of the iteration.
            std::lock_guard<std::mutex> guard(lock);
            const bool succeeded = ok && reason.isEmpty();
            ++numDone;
            clearProgressLine();
            if (! succeeded)
            {
                anyFailed = true;
                err << "lumo-analyze: " << path << ": " << reason << "\n";
            }
            else
            {
                // The result is out, but the run fails: a later run would not find the entry.
                if (result.cacheError.isNotEmpty())
                {
                    anyFailed = true;
                    err << "lumo-analyze: " << path << ": " << result.cacheError << "\n";
                }
                if (result.warnings.isNotEmpty())
                    err << "lumo-analyze: " << path << ": warning: " << result.warnings << "\n";
                // When the error stream is not a terminal, a plain line per file takes the place
                // of the bar.
                if (showProgress && ! errIsTerminal)
                    err << "lumo-analyze: [" << numDone << "/" << numFiles << "] " << path << ": "
                        << (int) result.chords.size() << " chords" << (result.fromCache ? " (cached)" : "") << "\n";
                if (toStandardOutput)
                    pendingOutput[(size_t) index] = text;
            }
            // A file is marked finished even when it failed. This lets printReadyOutput pass over
            // it and removes it from the progress sum.
            finished[(size_t) index] = true;
            printReadyOutput();
        }
        {
            // The decrement happens under the mutex, so the waiting thread's predicate cannot miss
            // it between its check and its sleep.
            std::lock_guard<std::mutex> guard(lock);
            --numWorkersRunning;
        }
        workersDone.notify_all();
    };

    // The worker count runs from 1 up to the number of files, whatever --jobs asks for. With 3
    // files and jobs set to 8 that is 3; with jobs at 0 or no files it is 1.
    const int numWorkers = juce::jlimit(1, juce::jmax(1, numFiles), options.jobs);
    std::vector<std::thread> workers;
    // The count is set before any thread starts, so the wait below cannot see zero before a worker
    // has run.
    numWorkersRunning = numWorkers;
    for (int i = 0; i < numWorkers; ++i)
        workers.emplace_back(worker);

    // This thread only shows the progress while the workers run.
    {
        std::unique_lock<std::mutex> guard(lock);
        // Wakes every 50 ms or when a worker exits. The lock is held between waits, so finished,
        // numDone and the bar stay consistent while it draws.
        while (! workersDone.wait_for(guard, std::chrono::milliseconds(50), [&] { return numWorkersRunning == 0; }))
        {
            if (showProgress && errIsTerminal)
            {
                double current = 0.0;
                for (int i = 0; i < numFiles; ++i)
                    if (! finished[(size_t) i])
                        current += progress[(size_t) i]->load();
                err << progressBar(numDone, numFiles, current).toStdString();
                err.flush();
            }
        }
    }
    // By now every worker has decremented the count, so the joins only collect threads that are
    // exiting.
    for (auto& thread : workers)
        thread.join();

    clearProgressLine();
    if (jsonArray)
        out << (numPrinted == 0 ? "[]\n" : "]\n");
    out.flush();
    // A failed write anywhere on standard output leaves the stream bad, so the run fails even if
    // every file succeeded.
    if (! out.good())
    {
        err << "lumo-analyze: cannot write the results to standard output\n";
        return 1;
    }
    return anyFailed ? 1 : 0;
}
