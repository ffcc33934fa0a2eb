#pragma once

// One file offered for the crash report.

#include <string>

struct ReportFile {
    std::string path;         // real path of the file
    std::string description;  // shown in the contents list
    std::string sizeText;     // the size as shown: kilobytes and " KB "
    std::string type;         // shown in the contents list
    bool send = true;         // goes into the archive
};
