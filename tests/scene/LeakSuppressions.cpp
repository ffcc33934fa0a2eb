// Errors in these tests are shown through the prompt dialog, whose font lookup initialises
// fontconfig; fontconfig keeps that configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
