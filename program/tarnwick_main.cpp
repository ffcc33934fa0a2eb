// The screen saver's entry point: register the classes, build the application object, start
// it in the mode the command line asks for, run the main loop.

#include <string>
#include <vector>

#include "app/App.h"
#include "app/Control.h"
#include "program/AppInit.h"
#include "program/ProgramHooks.h"

int main(int argc, char** argv) {
    // First, so that a crash anywhere after this point is reported.
    InstallProgramHooks(StartStep::kCrash);
    InstallProgramHooks(StartStep::kEntry);
    RegisterControlClasses();

    // A function-local static: an exit through App::Fatal still runs the App's destructor,
    // which restores what the program switched off and releases the instance lock.
    static App app(std::vector<std::string>(argv + 1, argv + argc));
    gApp = &app;

    if (InitInstance(app)) return app.Run();
    return app.ExitInstance();
}
