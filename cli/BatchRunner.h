#pragma once
#include "cli/AnalyzerOptions.h"
#include "cli/FileAnalyzer.h"

#include <iosfwd>

// Runs lumo-analyze over the files of its shard with --jobs worker threads. Results go to
// --output DIR or, in the order of the files, to `out`; every failure is one line on `err`
// ("lumo-analyze: FILE: reason") and the batch goes on. The calling thread shows the
// progress meanwhile; no message thread is involved.
class BatchRunner
{
public:
    BatchRunner(const AnalyzerOptions& options, std::ostream& out, std::ostream& err, bool errIsTerminal);

    // Answers the exit code: 0 when every file succeeded, 1 when any failed.
    int run();

private:
    struct Batch;

    // Answers false, with a line on `err`, when --output names a folder that cannot be made.
    bool createOutputFolder();
    // One worker: takes the next file until none is left.
    void work(Batch& batch);
    // The result as text, also written to its file under --output (`reason` says why not).
    juce::String formatAndStore(Batch& batch, const juce::String& path, const FileAnalyzer::Result& result,
                                juce::String& reason);
    // Under the batch's lock: the file's lines on `err`, its output in turn on `out`.
    void report(Batch& batch, int index, bool succeeded, const FileAnalyzer::Result& result, const juce::String& reason,
                const juce::String& text);
    void printReadyOutput(Batch& batch);
    // The calling thread's part while the workers run.
    void showProgressUntilDone(Batch& batch);
    void clearProgressLine(const Batch& batch);

    const AnalyzerOptions& options;
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal;
};
