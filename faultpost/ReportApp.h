#pragma once

// The crash-report sender's application object. The crash handler starts the program with the
// crashed program's file name as its one argument; the report dialog runs as the main window
// and the program ends when it closes.

#include <string>
#include <vector>

class ReportApp {
public:
    ReportApp() = default;

    // The program: InitInstance over the arguments (argv[1] on); always ends with 0.
    int Run(int argc, char** argv);

    // Without an argument the program ends at once. Otherwise the report dialog runs. Where
    // nobody can answer a dialog (no display, or a run that asks for none), the report is
    // made as the dialog would make it on opening and its place is written to stderr.
    // Always false: the program ends afterwards.
    bool InitInstance(const std::vector<std::string>& args);

    const std::string& ProgramName() const { return mProgramName; }

private:
    std::string mProgramName;
};
