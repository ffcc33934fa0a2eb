// Writes the ready-made trees of data\tree\ by growing them in the program's own tree designer,
// headless, and saving each as the designer's "Save..." does:
//   maple1.ism    a full maple: the new designer's with more branches over a longer zone
//   birch1.ism    a slender birch: taller, thinner, more and shorter branches, pale bark
// (assets/trees/DesignedTrees.h holds their parameters.)
//
//   designed_trees <data folder>
//
// The designer reads its bark, branch and foliage parts from the staged data folder (the
// tree_parts generator makes them), so it runs after them. Each tree keeps the designer's
// "Branch%d_Wind1" nodes, which sway wherever the model is placed.

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/LogFile.h"
#include "assets/bake/BuildTool.h"
#include "assets/trees/DesignedTrees.h"
#include "objects/TreeEditor.h"
#include "platform/window/Window.h"
#include "program/HeadlessProgram.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: designed_trees <data folder>\n");
        return 2;
    }
    const std::filesystem::path dataFolder = std::filesystem::absolute(argv[1]);
    if (!std::filesystem::is_directory(dataFolder) || !buildtool::EnterBaseFolder(dataFolder)) {
        std::fprintf(stderr, "designed_trees: cannot enter %s\n", argv[1]);
        return 2;
    }
    gLog.Open((dataFolder.parent_path() / "designed-trees-log.txt").string().c_str());
    HeadlessOptions options = buildtool::ToolOptions();
    HeadlessProgram program;
    int failures = 0;
    if (!program.Start(std::move(options))) {
        std::fprintf(stderr, "designed_trees: %s\n", program.Error().c_str());
        failures = 1;
    } else {
        for (const designedtrees::DesignedTree& tree : designedtrees::kTrees) {
            auto* designer = static_cast<TreeEditor*>(program.GetApp().CreateObject(kClassTreeEditor));
            if (!designer) {
                std::fprintf(stderr, "designed_trees: this build has no tree designer\n");
                failures = 1;
                break;
            }
            for (const auto& [id, value] : tree.properties) designer->SetProperty(id, value, nullptr);
            designer->InitFromTool(Vec3());
            if (!designer->SaveModelTo(tree.file)) {
                std::fprintf(stderr, "designed_trees: cannot write %s\n", tree.file);
                ++failures;
            } else {
                std::printf("designed_trees: %s, %d triangles\n", tree.file, designer->TriangleCount());
            }
            program.GetApp().DeleteNow(designer);
        }
    }
    program.End();
    wnd::Shutdown();
    gLog.Close();
    return failures == 0 ? 0 : 1;
}
