/*
 * Turns the command line into one run of the report dialog, or into a report made without it.
 */
#include "faultpost/ReportApp.h"

#include <cstdio>

#include "faultpost/ReportDlg.h"

int ReportApp::Run(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    InitInstance(args);
    return 0;
}

bool ReportApp::InitInstance(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    mProgramName = args.front();
    ReportDlg dialog(mProgramName, ReportFolders::ForThisProcess());
    // Any result but -1 means the dialog ran and did the work; -1 falls through to the path
    // without a window.
    if (dlg::CanInteract() && dialog.DoModal() != -1) return false;
    dialog.LoadFileList();
    // The list must be loaded first, since the archive is built from it.
    const int zipped = dialog.BuildZip();
    std::fprintf(stderr, "Faultpost: %s has encountered a problem and needs to close.\n", dialog.Title().c_str());
    if (zipped > 0) std::fprintf(stderr, "Faultpost: the error report is %s\n", dialog.ZipPath().c_str());
    return false;
}
