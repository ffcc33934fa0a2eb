#include "faultpost/ReportApp.h"

int ReportApp::Run(int argc, char** argv) {
    (void)argc;
    (void)argv;
    return 0;
}
