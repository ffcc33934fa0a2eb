#pragma once

// The resource getters of the renderer's kinds (textures, cube textures, shaders) and the
// default textures start-up keeps. The application registers its caches here; until it does
// (and in tests) the getters use caches of their own.

#include <cstdint>
#include <string_view>

#include "app/TextureHook.h"
#include "platform/gpu/GpuTypes.h"

class ResourceCache;
class Texture;
class CubeTexture;
class Shader;

namespace render {

// The application's caches (any may be null: a cache of this module's own is used).
void SetResourceCaches(ResourceCache* textures, ResourceCache* cubeTextures, ResourceCache* shaders);
// Deletes the module's own caches and forgets the registered ones.
void ReleaseResourceCaches();

// The cached texture of that name, made and loaded on first request. With `transparent`, a new
// texture loads colour-keyed (magenta is transparent); a cached one without transparency has
// its magenta texels made transparent.
Texture* GetTexture(std::string_view name, bool transparent = false);
// The cached texture of that name, or null; nothing is made or loaded.
Texture* FindTexture(std::string_view name);
// A new empty texture of that name made in memory; a name already cached ends the program with
// "Texture %s already exists".
Texture* CreateTexture(std::string_view name, int width, int height, gpu::Format format, int levels = 1);
CubeTexture* GetCubeTexture(std::string_view name);
// The scene model's texture getter (app/TextureHook.h) over these caches: the entry of that
// name, made on first request and loaded only with `loadNow`; then null unless the texture's
// own file loaded (the default picture that stood in is not the texture asked for).
Resource* GetSceneTexture(std::string_view name, TextureCacheKind kind, bool loadNow);
// The caches the getters use now (the application's, else the module's own).
ResourceCache& TextureCacheInUse();
ResourceCache& CubeTextureCacheInUse();
// Null without a device or with the software device, which draws without effects.
Shader* GetShader(std::string_view name);
// Every ".fx" file directly in "data\shader\", through GetShader.
void PreloadShaders();

// The seven default textures (the control-point markers, white, lightmap, near and far detail),
// kept referenced; the detail defaults are faded to grey (near: ramped).
void LoadDefaultTextures();
void ReleaseDefaultTextures();
// "data\default\default_white.jpg": what a null texture slot of the hardware device shows.
Texture* DefaultWhiteTexture();

// The device broadcasts to the renderer's caches (what App::OnLostDevice and
// App::OnResetDevice do for these three kinds).
void BroadcastLostDevice();
void BroadcastResetDevice();

}  // namespace render
