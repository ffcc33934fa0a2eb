#pragma once

// Style templates: small scene files (".sty") holding a ready-made group of objects (a pond
// with its stream, plants and fountain; a house with its doors, windows and deck), and what the
// wizards make of them: their outlines, the centred paste into the current scene and the fence
// round a new lot.

#include <string>
#include <vector>

#include "app/math/Vec3.h"

class Object;

// Reads a template's objects into `out` (created through the object table, not in the scene).
// A file that does not open gives the error "Error opening %s" (1100), one of another version
// "File %s is not a valid tarnwick." (3504); both leave `out` empty.
void LoadTemplateObjects(const std::string& file, std::vector<Object*>& out);
// Deletes objects that never entered the scene.
void DeleteTemplateObjects(std::vector<Object*>& objects);

// The world outline points of every object of the given classes.
std::vector<std::vector<Vec3>> OutlinesOfKinds(const std::vector<Object*>& objects, const std::vector<int>& classKeys);
// The centre of the box round every point of the outlines; (0, 0, 0) for none.
Vec3 OutlinesCentre(const std::vector<std::vector<Vec3>>& outlines);

// Adds the template's objects to the current scene as one paste (selected, one undo entry),
// moved so that the centre of the outlines of `classKeys` lands on the middle of the lot,
// (1344, 0, 1344). A template that yields nothing adds nothing, not even an undo entry.
// Answers the number of objects added.
int AddTemplateCentred(const std::string& file, const std::vector<int>& classKeys);
inline constexpr float kLotMiddle = 1344.0f;

// Whether the program shows metric units (the setting).
bool MetricUnits();

// The lot's side in inches, from feet; in metric the side is whole metres.
float LotInches(int feet, bool metric);

// The points of a fence round the lot (width and length in feet, centred on `centre`) that
// leaves the house's outlines (`obstacles`, heights ignored) to close the enclosure: the
// closed rectangle when no side crosses them, nothing when every corner lies inside them, else
// an open run from 4 inches short of the house on one side round to 4 inches short of it on the
// other.
std::vector<Vec3> LotFencePoints(int widthFeet, int lengthFeet, bool metric, const Vec3& centre,
                                 std::vector<std::vector<Vec3>> obstacles);
// Creates the fence of those points with the fence style; null when there is none.
Object* BuildLotFence(const std::string& fenceStyle, int widthFeet, int lengthFeet, bool metric,
                      const std::vector<Object*>& houseObjects, const Vec3& centre);
