#include "faultpost/ReportApp.h"

int main(int argc, char** argv) {
    ReportApp app;
    return app.Run(argc, argv);
}
