/*
 * Describes each tree as data: the path to save it to and a list of property ids with their values
 * as text. The designed_trees tool creates a fresh TreeEditor for each entry, passes the pairs to
 * SetProperty in list order, then calls InitFromTool and saves the model to the path. A property
 * that is not listed is left as the new designer has it.
 */
#pragma once

// The ready-made trees of the package, as the tree designer's property edits that grow them
// from a new designer. The content generator saves them; the benchmarks grow them.

#include <utility>
#include <vector>

#include "objects/TreeEditor.h"

namespace designedtrees {

struct DesignedTree {
    const char* file;
    // Numbers and texture paths alike are held as text, the form in which SetProperty is given
    // them.
    std::vector<std::pair<int, const char*>> properties;
};

// Ids written as a Top id plus 1, 2 or 3 rely on consecutive numbering in TreeEditor, so
// renumbering there would send these values to other properties.
inline const DesignedTree kTrees[] = {
    {"data\\tree\\maple1.ism",
     {{TreeEditor::kPropIdTrunkHeight, "150"},
      {TreeEditor::kPropIdNumBranches, "16"},
      {TreeEditor::kPropIdBranchStartHeight, "70"},
      {TreeEditor::kPropIdBranchEndHeight, "150"},
      {TreeEditor::kPropIdBranchSeed, "3"},
      {TreeEditor::kPropIdFoliageSeed, "2"}}},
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

}  // namespace designedtrees
