#pragma once

// The crash-report sender's application object. It grows into the report dialog with the
// crash-report issue; for now the program only starts and ends.
class ReportApp {
public:
    int Run(int argc, char** argv);
};
