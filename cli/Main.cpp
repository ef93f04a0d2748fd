// lumo-analyze: the chord and beat analysis of the desktop program, on the command line.
#include "cli/AnalyzerOptions.h"
#include "cli/BatchRunner.h"
#include "example_song/ExampleSong.h"
#include "cli/FileAnalyzer.h"
#include "output/OutputFile.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char* argv[])
{
    // argv[0] is skipped, and each argument is read as UTF-8.
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add(juce::CharPointer_UTF8(argv[i]));

    OutputFile::installSignalHandlers();

    AnalyzerOptions options;
    juce::String error;
    if (! AnalyzerOptions::parse(arguments, options, error))
    {
        std::cerr << "lumo-analyze: " << error << "\n"
                  << "Try 'lumo-analyze --help'.\n";
        // Exit code 2 marks bad arguments, apart from 1 for failed files.
        return 2;
    }
    if (options.showHelp)
    {
        std::cout << AnalyzerOptions::usage();
        return 0;
    }
    if (options.showVersion)
    {
        std::cout << "lumo-analyze: chord engine " << FileAnalyzer::chordEngineVersion() << ", beat engine "
                  << FileAnalyzer::beatEngineVersion(options.settings.beatEngine) << "\n";
        return 0;
    }
    // The example song is written before any analysis. With no files given the run ends here;
    // otherwise those files are analysed as usual.
    if (options.exampleFile != juce::File())
    {
        if (! ExampleSong::write(options.exampleFile))
        {
            std::cerr << "lumo-analyze: cannot write " << options.exampleFile.getFullPathName() << "\n";
            return 1;
        }
        if (options.files.isEmpty())
            return 0;
    }

    // A terminal on standard error gets the live progress bar; anything else gets one log line per
    // file.
    return BatchRunner(options, std::cout, std::cerr, isatty(STDERR_FILENO) != 0).run();
}
