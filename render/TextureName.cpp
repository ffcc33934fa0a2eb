/*
 * Turns texture names into cached textures when there is a device, and replaces names that lead
 * outside the data folder with the caller's fallback before they are kept.
 */
#include "render/TextureName.h"

#include "app/App.h"
#include "app/FilePaths.h"
#include "render/Device.h"
#include "render/RenderResources.h"

namespace render {

Texture* FetchTexture(std::string_view name) {
    if (name.empty() || !gDevice) return nullptr;
    return GetTexture(name);
}

std::string SafeTextureName(const std::string& name, std::string_view fallback, std::string_view owner,
                            EmptyTextureName empty) {
    if (name.empty()) return empty == EmptyTextureName::kFallback ? std::string(fallback) : name;
    // The check uses the relative form, but the name is returned as it was given.
    if (IsSafeDataName(MakeRelativePath(name))) return name;
    App::Log("%.*s: ignoring the texture %s", static_cast<int>(owner.size()), owner.data(), name.c_str());
    return std::string(fallback);
}

}  // namespace render
