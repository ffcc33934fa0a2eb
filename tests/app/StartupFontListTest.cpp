// The start-up in configure mode, in process: the font list text is built from the installed
// outline fonts before the settings dialog comes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "app/App.h"
#include "platform/system/FileSystem.h"
#include "program/AppInit.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Sets environment variables for its lifetime and puts the old values back.
class EnvironmentScope {
public:
    explicit EnvironmentScope(const std::map<std::string, std::string>& values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            // The old value is copied into a string before setenv runs, because the pointer from
            // getenv may not survive a change to the environment.
            mSaved[name] = old ? std::optional<std::string>(old) : std::nullopt;
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~EnvironmentScope() {
        for (const auto& [name, value] : mSaved) {
            // A variable that was not set before is removed again rather than left as an empty
            // string, which getenv would report as set.
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    // An empty optional means the variable did not exist before.
    std::map<std::string, std::optional<std::string>> mSaved;
};

TEST(StartupFontList, ConfigureModeBuildsTheFontListText) {
    testsupport::TempDir dir;
    const std::string base = dir.Path();
    fs::create_directories(base + "/data/default");
    fs::create_directories(base + "/config");
    fs::create_directories(base + "/run");
    // Declared after the temporary folder, so the old values are back before that folder object is
    // destroyed.
    EnvironmentScope env({{"XDG_CONFIG_HOME", base + "/config"},
                          {"XDG_RUNTIME_DIR", base + "/run"},
                          {"TW_SYSTEM_PROFILE", base + "/no-system.ini"},
                          {"TW_MESSAGE_BOX", "stderr"},
                          {"TW_WINDOW_BACKEND", "null"}});
    const std::string savedDir = platform::GetWorkingDirectory();
    platform::SetWorkingDirectory(base);
    ResetAppGlobals();
    std::string fonts;
    {
        App app({"/c"});
        gApp = &app;
        EXPECT_FALSE(InitInstance(app)) << "configure mode ends after its dialog";
        // Copied into a string outside the block, since the checks run after the App is gone.
        fonts = app.FontListText();
        app.ExitInstance();
    }
    ResetAppGlobals();
    platform::SetWorkingDirectory(savedDir);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(fonts.rfind("Font,", 0), 0u) << fonts;
    // The added comma lets the name match as the last entry too, while "DejaVu Sans Mono" alone
    // does not count.
    EXPECT_NE((fonts + ",").find(",DejaVu Sans,"), std::string::npos) << fonts;
    EXPECT_EQ(fonts.find(",,"), std::string::npos) << fonts;
}

}  // namespace
