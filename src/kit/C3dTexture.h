#pragma once
// A texture image (RGBA, row-major from the top). With decal transparency on,
// pixels of the decal-transparent colour are not drawn; a texture made of that
// colour alone hides whatever wears it.

#include <cstdint>
#include <string>
#include <vector>

#include "kit/C3dRevision.h"

struct C3dColor {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;

    friend bool operator==(const C3dColor&, const C3dColor&) = default;
};

class C3dTexture {
public:
    // A width x height image of one colour.
    bool CreateSolid(const C3dColor& color, int width = 32, int height = 32);
    // An image from RGBA bytes (4 per pixel); false when the sizes disagree.
    bool CreateFromRgba(int width, int height, const std::vector<std::uint8_t>& rgba);

    void SetDecalTransparentColor(const C3dColor& color);
    void SetDecalTransparency(bool on);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<std::uint8_t>& Rgba() const { return rgba_; }
    // The colour of the top-left pixel: the colour of a solid texture.
    C3dColor SolidColor() const { return solidColor_; }
    bool IsSolid() const { return solid_; }
    // True when nothing of the texture is drawn: decal transparency is on and
    // every pixel has the transparent colour.
    bool IsFullyTransparent() const;
    // Counts changes, so that a renderer can tell when to upload again.
    std::uint64_t Revision() const { return revision_; }

private:
    static std::uint32_t Pack(const C3dColor& color);
    void Analyse();

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> rgba_;
    C3dColor solidColor_{1.0f, 1.0f, 1.0f};
    bool solid_ = false;
    C3dColor transparentColor_{0.0f, 0.0f, 0.0f};
    bool decalTransparency_ = false;
    std::uint64_t revision_ = NextKitRevision();
};
