/*
 * Forwards texture lookups to one stored function pointer; setting null makes them find nothing
 * again.
 */
#include "app/TextureHook.h"

namespace {
TextureGetter gGetter = nullptr;
}  // namespace

void SetTextureGetter(TextureGetter getter) { gGetter = getter; }

TextureGetter GetTextureGetter() { return gGetter; }

Resource* GetCachedTexture(std::string_view name, TextureCacheKind kind, bool loadNow) {
    return gGetter ? gGetter(name, kind, loadNow) : nullptr;
}
