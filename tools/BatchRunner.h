#pragma once
#include "tools/AnalyzerOptions.h"
#include "tools/FileAnalyzer.h"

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
    const AnalyzerOptions& options;
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal;
};
