#pragma once
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <sys/wait.h>

// lumo-analyze run as a user types it, for the suites that test the executable. The
// including target defines LUMO_ANALYZE_PATH (the built executable).
#ifndef LUMO_ANALYZE_PATH
#error "LUMO_ANALYZE_PATH must name the lumo-analyze executable"
#endif

namespace LumoAnalyzeRun
{
struct Run
{
    int exitCode = -1;
    juce::String out;
    juce::String err;
};

struct Options
{
    juce::File input;      // standard input; /dev/null when none, so no run waits on a terminal
    juce::String before;   // a shell command run first in the same shell (a limit, ...)
    juce::String launcher; // a program that runs lumo-analyze (under another user, ...)
};

inline Options withStandardInput(const juce::File& input)
{
    Options options;
    options.input = input;
    return options;
}

inline juce::String quotedForShell(const juce::String& text)
{
    return "'" + text.replace("'", "'\\''") + "'";
}

// Runs lumo-analyze in `folder` with the arguments. Its output goes to files beside the
// folder, never into it: tests list what a run leaves in its folder.
inline Run runAnalyzer(const juce::File& folder, const juce::StringArray& arguments, const Options& options = {})
{
    const auto outFile = folder.getSiblingFile(folder.getFileName() + "-stdout.txt");
    const auto errFile = folder.getSiblingFile(folder.getFileName() + "-stderr.txt");
    juce::String command = "cd " + quotedForShell(folder.getFullPathName()) + " && ";
    command << "{ " << (options.before.isEmpty() ? juce::String(":") : options.before) << "; " << options.launcher
            << " " << quotedForShell(LUMO_ANALYZE_PATH);
    for (const auto& argument : arguments)
        command << " " << quotedForShell(argument);
    command << " <"
            << (options.input == juce::File() ? juce::String("/dev/null")
                                              : quotedForShell(options.input.getFullPathName()));
    command << " >" << quotedForShell(outFile.getFullPathName()) << " 2>" << quotedForShell(errFile.getFullPathName())
            << "; }";
    const int status = std::system(("sh -c " + quotedForShell(command)).toRawUTF8());
    Run run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = outFile.loadFileAsString();
    run.err = errFile.loadFileAsString();
    outFile.deleteFile();
    errFile.deleteFile();
    return run;
}
}
