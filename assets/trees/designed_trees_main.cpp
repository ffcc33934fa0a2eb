// Writes the ready-made trees of data\tree\ by growing them in the program's own tree designer,
// headless, and saving each as the designer's "Save..." does:
//   maple1.ism    the new designer's maple, as every new designer grows it
//   birch1.ism    a slender birch: taller, thinner, more and shorter branches, pale bark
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
#include "objects/TreeEditor.h"
#include "platform/window/Window.h"
#include "program/HeadlessProgram.h"

namespace {

struct DesignedTree {
    const char* file;
    std::vector<std::pair<int, const char*>> properties;
};

const DesignedTree kTrees[] = {
    {"data\\tree\\maple1.ism", {}},
    {"data\\tree\\birch1.ism",
     {{TreeEditor::kPropIdTrunkTex, "data\\tree\\bark\\birch.jpg"},
      {TreeEditor::kPropIdTrunkHeight, "190"},
      {TreeEditor::kPropIdTrunkTopDiam, "1.5"},
      {TreeEditor::kPropIdTrunkBotDiam, "5"},
      {TreeEditor::kPropIdTrunkCurveFactor, "20"},
      {TreeEditor::kPropIdTrunkNumSegs, "20"},
      {TreeEditor::kPropIdTrunkSeed, "3"},
      {TreeEditor::kPropIdNumBranches, "18"},
      {TreeEditor::kPropIdBranchStartHeight, "70"},
      {TreeEditor::kPropIdBranchEndHeight, "190"},
      {TreeEditor::kPropIdBranchSpacingDist, "6"},
      {TreeEditor::kPropIdBranchSpacingAngle, "137"},
      {TreeEditor::kPropIdBranchMinScaleTop, "35"},
      {TreeEditor::kPropIdBranchMinScaleTop + 1, "45"},
      {TreeEditor::kPropIdBranchMinScaleTop + 2, "55"},
      {TreeEditor::kPropIdBranchMinScaleTop + 3, "70"},
      {TreeEditor::kPropIdBranchMinTiltTop, "60"},
      {TreeEditor::kPropIdBranchMinTiltTop + 1, "70"},
      {TreeEditor::kPropIdBranchMinTiltTop + 2, "20"},
      {TreeEditor::kPropIdBranchMinTiltTop + 3, "35"},
      {TreeEditor::kPropIdBranchSeed, "11"},
      {TreeEditor::kPropIdFoliageMinTop, "4"},
      {TreeEditor::kPropIdFoliageMinTop + 2, "4"},
      {TreeEditor::kPropIdFoliageSeed, "5"}}},
};

}  // namespace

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
        for (const DesignedTree& tree : kTrees) {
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
