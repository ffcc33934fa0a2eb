#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "program/resources/TarnwickResources.h"

namespace testsupport {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "twtest-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteWholeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

std::string BinDir() {
    const char* dir = std::getenv("TW_TEST_BIN_DIR");
    return dir ? dir : TW_TEST_BIN_DIR_DEFAULT;
}

namespace {

// Every test program runs headless: SDL's offscreen video and no sound device, unless a test
// (or the person running it) asks for another driver. The saver's resources are installed, as its
// main() does; tests of the other program install its table for themselves.
struct HeadlessDefaults {
    HeadlessDefaults() {
        res::InstallResourceTable(&TarnwickResources());
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("TW_MESSAGE_BOX", "stderr", 0);
    }
} gHeadlessDefaults;

}  // namespace

}  // namespace testsupport
