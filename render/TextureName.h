#pragma once

// Textures by name as the scene objects hold them: a name read from a scene or style file is
// checked before it is kept, and the texture itself comes from the renderer's cache only where
// a device can hold it (the scene generator and device-less tests keep the names alone).

#include <string>
#include <string_view>

class Texture;

namespace render {

// The cached texture of that name (GetTexture: made and loaded on first request, the default
// picture standing in for a file that does not load); null for an empty name or without a
// device.
Texture* FetchTexture(std::string_view name);

// What an empty name gives a texture slot.
enum class EmptyTextureName {
    kNone,      // no texture: the name stays empty
    kFallback,  // the slot's fallback, without a log line
};

// `name` when it stays inside the data folder; a name that would reach outside it is none of
// ours: `fallback` stands in and "<owner>: ignoring the texture <name>" is logged.
std::string SafeTextureName(const std::string& name, std::string_view fallback, std::string_view owner,
                            EmptyTextureName empty = EmptyTextureName::kNone);

}  // namespace render
