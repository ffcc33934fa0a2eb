// Writes the Pond and House wizards' style templates (".sty" below the data folder), built
// through the program's own classes and object writer.
//
//   wizard_templates <data folder>

#include <cstdio>
#include <string>

#include "assets/scenes/WizardTemplates.h"
#include "platform/system/Files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wizard_templates <data folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (const wizardtemplates::TemplateSpec& spec : wizardtemplates::Templates()) {
        // A fresh document for each, so that no template sees another's objects.
        gardenscenes::BuildingSession session;
        const std::string text = wizardtemplates::TemplateText(session.GetScene(), spec);
        std::string path = folder + "/" + spec.file;
        for (char& c : path) {
            if (c == '\\') c = '/';
        }
        std::string error;
        if (!platform::WriteFileAtomically(path, text, &error)) {
            std::fprintf(stderr, "wizard_templates: cannot write %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
