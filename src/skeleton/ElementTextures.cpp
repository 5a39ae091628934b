/*
 * Builds the shared solid-colour textures on the first call of Get and returns the same set
 * afterwards.
 */
#include "skeleton/ElementTextures.h"

namespace {

ElementTextures Load()
{
    ElementTextures t;
    t.hidden.CreateSolid({0, 0, 0});
    // Must match the fill colour, or the texture would stay visible.
    t.hidden.SetDecalTransparentColor({0, 0, 0});
    t.hidden.SetDecalTransparency(true);
    t.normal.CreateSolid({1, 1, 1});
    t.accent.CreateSolid({0, 0, 1});
    t.marked.CreateSolid({1, 0, 0});
    t.alternate.CreateSolid({0, 1, 0});
    return t;
}

}  // namespace

const ElementTextures& ElementTextures::Get()
{
    static const ElementTextures textures = Load();
    return textures;
}
