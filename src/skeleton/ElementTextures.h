#pragma once
// The five solid colours every element wears, loaded once for the process.
// The hidden one is black with black made decal-transparent, so whatever
// wears it disappears.

#include "kit/C3dTexture.h"

struct ElementTextures {
    C3dTexture hidden;     // black, transparent
    C3dTexture normal;     // white
    C3dTexture accent;     // blue
    C3dTexture marked;     // red
    C3dTexture alternate;  // green

    static const ElementTextures& Get();
};
