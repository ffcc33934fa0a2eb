#pragma once

// The two model operations of lamps: every object whose model carries a lamp (garden lights,
// building lights) calls them on its own private model instance.
//
// A lamp model marks its light with the first node, depth first, whose name begins with
// "light_": the node's name names the light definition of the effect library, its first mesh
// gives the light's place (the vertex average) and direction (the first triangle's normal).
// The marker is never drawn. Nodes whose names contain "glass" are the lamp's panes.

#include <cstdint>

class Model;
class Object;

// Makes the lamp's light source for `owner` from the marker node of `model` and takes the marker
// out of the model. The light is made only in the walkthrough under a time of day without the
// sun, as a LightEffect of the marker's name in `colour` (0xAARRGGBB, alpha unused) whose corona
// ignores the owner's own model. The marker node goes in every case, by day too, and also when
// its mesh is too broken to place a light (no vertices, or no first triangle of valid indices).
// A model without a marker, or a marker without meshes, is left as it is.
void CreateLightSources(Object* owner, Model* model, std::uint32_t colour);

// The lamp's night look, for lightmap pass 3 under a time of day without the sun: every mesh of
// every node loses its baked lighting and draws vertex-lit in one colour, opaque: `colour` with
// each channel halved on glass nodes and quartered on the others. By day nothing changes.
void TintLightModel(Model* model, std::uint32_t colour);

// The vertex colour TintLightModel gives a node: halved channels for glass, quartered otherwise.
std::uint32_t LampNodeColour(std::uint32_t colour, bool glass);
