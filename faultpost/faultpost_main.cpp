// Faultpost's entry point: its resources, then the application object.

#include "faultpost/FaultpostResources.h"
#include "faultpost/ReportApp.h"

int main(int argc, char** argv) {
    res::InstallResourceTable(&FaultpostResources());
    ReportApp app;
    return app.Run(argc, argv);
}
