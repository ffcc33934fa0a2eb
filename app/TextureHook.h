#pragma once

// The texture caches as the scene model reaches them. The rendering layer installs its getter
// (the application's texture and cube-texture caches); until it does, and in tests without a
// device, no texture is found and the objects keep only the names.

#include <string_view>

class Resource;

enum class TextureCacheKind { Texture, CubeTexture };

// The cached texture of that name, created on first request. With `loadNow` it is loaded (and
// stamped as used) at once, and null comes back when the file did not load from its own file.
using TextureGetter = Resource* (*)(std::string_view name, TextureCacheKind kind, bool loadNow);

void SetTextureGetter(TextureGetter getter);
TextureGetter GetTextureGetter();
// Null without a getter.
Resource* GetCachedTexture(std::string_view name, TextureCacheKind kind, bool loadNow);
