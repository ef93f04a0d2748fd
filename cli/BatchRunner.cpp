/*
 * Runs the analysis of a shard's files on a pool of worker threads while the calling thread draws
 * a progress bar on the error stream when it is a terminal. Workers claim file indices from a
 * shared atomic counter, analyse each file, write it under the output folder or keep its text,
 * then report under the batch lock. Errors are printed at once, but standard output is released
 * strictly in file order. The calling thread wakes on a condition variable once the last worker
 * has left, closes a JSON array if one was opened, and answers 1 if any file or standard output
 * failed.
 */
#include "cli/BatchRunner.h"

#include "output/OutputFile.h"
#include "output/OutputNames.h"
#include "output/ResultWriter.h"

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
// Fills a 30-cell bar from whole files done plus the summed fractions of files in progress. For
// example, 2 of 4 done with 1.0 in flight gives 3/4, and 0.75 * 30 = 22.5 truncates to 22 '#'
// cells. The leading carriage return makes each call overwrite the last one. A total of 0 shows a
// full bar.
juce::String progressBar(int done, int total, double currentFraction)
{
    constexpr int width = 30;
    const double fraction = total > 0 ? juce::jlimit(0.0, 1.0, (done + currentFraction) / total) : 1.0;
    const int filled = (int) (fraction * width);
    return "\r[" + juce::String::repeatedString("#", filled) + juce::String::repeatedString("-", width - filled) + "] "
           + juce::String(done) + "/" + juce::String(total) + " files";
}
}

BatchRunner::BatchRunner(const AnalyzerOptions& analyzerOptions, std::ostream& output, std::ostream& errors,
                         bool errorsGoToTerminal)
    : options(analyzerOptions), out(output), err(errors), errIsTerminal(errorsGoToTerminal)
{
}

// What the workers and the progress display share; `lock` guards everything
// below it that is not atomic.
struct BatchRunner::Batch
{
    // jsonArray is set only for JSON to standard output with more than one file, so a single
    // file's JSON stays a bare object. Each progress slot is its own heap atomic because
    // std::atomic can be neither copied nor moved, which a growing vector would need. This also
    // keeps each slot's address fixed while the analyzer writes to it.
    explicit Batch(const AnalyzerOptions& options)
        : files(options.filesOfShard()), numFiles(files.size()), toStandardOutput(! options.hasOutputDirectory()),
          jsonArray(toStandardOutput && options.format == AnalyzerOptions::Format::json && numFiles > 1),
          showProgress(numFiles > 1), analyzer(options),
          outputNames(options.files, options.outputDirectory, AnalyzerOptions::extensionFor(options.format)),
          pendingOutput((size_t) numFiles), finished((size_t) numFiles, false)
    {
        for (int i = 0; i < numFiles; ++i)
            progress.push_back(std::make_unique<std::atomic<double>>(0.0));
    }

    const juce::StringArray files;
    const int numFiles;
    const bool toStandardOutput;
    const bool jsonArray;
    const bool showProgress;
    FileAnalyzer analyzer;
    const OutputNames outputNames;
    // Each worker's post-increment yields an index no other worker gets; the counter may run past
    // numFiles, which only ends the loops.
    std::atomic<int> nextFile { 0 };
    std::vector<std::unique_ptr<std::atomic<double>>> progress;

    std::mutex lock;
    // Holds a finished file's text until every earlier file is done; it stays empty for failed
    // files and when writing to an output folder.
    std::vector<std::optional<juce::String>> pendingOutput;
    std::vector<bool> finished;
    int nextToPrint = 0;
    int numPrinted = 0;
    int numDone = 0;
    bool anyFailed = false;
    int numWorkersRunning = 0;
    std::condition_variable workersDone;
};

int BatchRunner::run()
{
    if (! createOutputFolder())
        return 1;
    Batch batch(options);

    // Clamped to 1..numFiles, and to at least 1 even with no files; for example, --jobs 8 with 3
    // files gives 3 workers.
    const int numWorkers = juce::jlimit(1, juce::jmax(1, batch.numFiles), options.jobs);
    // One file at a time leaves a core to the beat engine; more workers use every core already.
    batch.analyzer.setConcurrentEngines(numWorkers == 1);
    std::vector<std::thread> workers;
    // Set before any thread starts so that an early worker's decrement cannot be lost and the
    // count reaches zero only after every worker has left.
    batch.numWorkersRunning = numWorkers;
    for (int i = 0; i < numWorkers; ++i)
        workers.emplace_back([this, &batch] { work(batch); });
    showProgressUntilDone(batch);
    for (auto& thread : workers)
        thread.join();

    // The bar goes first so the closing bracket and later messages start on a clean line.
    clearProgressLine(batch);
    if (batch.jsonArray)
        out << (batch.numPrinted == 0 ? "[]\n" : "]\n");
    out.flush();
    if (! out.good())
    {
        err << "lumo-analyze: cannot write the results to standard output\n";
        return 1;
    }
    return batch.anyFailed ? 1 : 0;
}

bool BatchRunner::createOutputFolder()
{
    if (! options.hasOutputDirectory())
        return true;
    const auto created = options.outputDirectory.createDirectory();
    if (created.wasOk())
        return true;
    err << "lumo-analyze: cannot create the output folder " << options.outputDirectory.getFullPathName() << ": "
        << created.getErrorMessage() << "\n";
    return false;
}

void BatchRunner::work(Batch& batch)
{
    for (int index = batch.nextFile++; index < batch.numFiles; index = batch.nextFile++)
    {
        const auto& path = batch.files[index];
        FileAnalyzer::Result result;
        juce::String reason;
        const bool ok = batch.analyzer.analyse(path, result, reason, batch.progress[(size_t) index].get());
        juce::String text;
        if (ok)
            text = formatAndStore(batch, path, result, reason);
        // A file counts as succeeded only if analysis worked and formatAndStore left no reason, so
        // a failed write under --output fails the file too.
        report(batch, index, ok && reason.isEmpty(), result, reason, text);
    }
    {
        std::lock_guard<std::mutex> guard(batch.lock);
        // Decremented under the lock so the predicate in showProgressUntilDone reads a consistent
        // count; the notify follows once the lock is released.
        --batch.numWorkersRunning;
    }
    batch.workersDone.notify_all();
}

juce::String BatchRunner::formatAndStore(Batch& batch, const juce::String& path, const FileAnalyzer::Result& result,
                                         juce::String& reason)
{
    // The text is formatted even when it goes to a file. On a write failure the text is emptied
    // and `reason` is set, which turns the file into a failure in report.
    auto text = ResultWriter::format(result.analysis, path, options.format);
    if (options.hasOutputDirectory())
    {
        const auto target = batch.outputNames.fileFor(path);
        juce::String why;
        if (! OutputFile::write(target, text, why))
        {
            reason = "cannot write " + target.getFullPathName() + ": " + why;
            text = {};
        }
    }
    return text;
}

void BatchRunner::report(Batch& batch, int index, bool succeeded, const FileAnalyzer::Result& result,
                         const juce::String& reason, const juce::String& text)
{
    const auto& path = batch.files[index];
    std::lock_guard<std::mutex> guard(batch.lock);
    ++batch.numDone;
    // Erases the bar before any line goes to err, so messages never land in the middle of it.
    clearProgressLine(batch);
    if (! succeeded)
    {
        batch.anyFailed = true;
        err << "lumo-analyze: " << path << ": " << reason << "\n";
    }
    else
    {
        // The result is out, but the run fails: a later run would not find the entry.
        if (result.cacheError.isNotEmpty())
        {
            batch.anyFailed = true;
            err << "lumo-analyze: " << path << ": " << result.cacheError << "\n";
        }
        if (result.warnings.isNotEmpty())
            err << "lumo-analyze: " << path << ": warning: " << result.warnings << "\n";
        // When err is not a terminal there is no bar, so each finished file gets a log line with
        // its count instead.
        if (batch.showProgress && ! errIsTerminal)
            err << "lumo-analyze: [" << batch.numDone << "/" << batch.numFiles << "] " << path << ": "
                << (int) result.analysis.chords.size() << " chords" << (result.fromCache ? " (cached)" : "") << "\n";
        if (batch.toStandardOutput)
            batch.pendingOutput[(size_t) index] = text;
    }
    // Failed files are marked finished as well, so in-order printing can step past them.
    batch.finished[(size_t) index] = true;
    printReadyOutput(batch);
}

void BatchRunner::printReadyOutput(Batch& batch)
{
    // Standard output keeps the order of the files, whatever order they finish in.
    while (batch.nextToPrint < batch.numFiles && batch.finished[(size_t) batch.nextToPrint])
    {
        // For example, with files 0..2, if file 2 finishes first nothing prints. When 0 finishes,
        // 0 prints and the loop stops at 1. When 1 finishes, 1 and 2 print. Empty entries advance
        // without output or a JSON comma.
        if (auto& text = batch.pendingOutput[(size_t) batch.nextToPrint])
        {
            if (batch.jsonArray)
                out << (batch.numPrinted == 0 ? "[\n" : ",\n");
            out << text->toStdString();
            ++batch.numPrinted;
            // Frees the text once printed; the slot is never read again.
            text.reset();
        }
        ++batch.nextToPrint;
    }
    out.flush();
}

void BatchRunner::showProgressUntilDone(Batch& batch)
{
    std::unique_lock<std::mutex> guard(batch.lock);
    // wait_for releases the lock while sleeping so workers can report, wakes every 50 ms to
    // redraw, and ends as soon as the predicate sees no running worker.
    while (! batch.workersDone.wait_for(guard, std::chrono::milliseconds(50),
                                        [&] { return batch.numWorkersRunning == 0; }))
    {
        if (batch.showProgress && errIsTerminal)
        {
            double current = 0.0;
            // Finished files are already counted in numDone, so only unfinished slots add their
            // fraction.
            for (int i = 0; i < batch.numFiles; ++i)
                if (! batch.finished[(size_t) i])
                    current += batch.progress[(size_t) i]->load();
            err << progressBar(batch.numDone, batch.numFiles, current).toStdString();
            err.flush();
        }
    }
}

void BatchRunner::clearProgressLine(const Batch& batch)
{
    // Sixty spaces blank the bar line before returning to its start; nothing is written when no
    // bar is shown.
    if (batch.showProgress && errIsTerminal)
        err << "\r" << std::string(60, ' ') << "\r";
}
