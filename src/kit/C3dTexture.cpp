/*
 * Keeps an RGBA image together with what is worked out from it. CreateSolid fills a buffer and
 * hands it to CreateFromRgba, which stores the pixels and has Analyse find out whether one colour
 * fills them. IsFullyTransparent answers from that stored result without reading pixels again. New
 * pixels and new transparency settings both take a fresh revision number, while a refused size
 * changes nothing.
 */
#include "kit/C3dTexture.h"

#include <algorithm>
#include <cmath>
#include "kit/C3dRevision.h"

namespace {

std::uint8_t ToByte(float channel)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

std::uint32_t C3dTexture::Pack(const C3dColor& color)
{
    return (std::uint32_t(ToByte(color.r)) << 16) | (std::uint32_t(ToByte(color.g)) << 8) | ToByte(color.b);
}

bool C3dTexture::CreateSolid(const C3dColor& color, int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = ToByte(color.r);
        rgba[i + 1] = ToByte(color.g);
        rgba[i + 2] = ToByte(color.b);
        rgba[i + 3] = 255;
    }
    return CreateFromRgba(width, height, rgba);
}

bool C3dTexture::CreateFromRgba(int width, int height, const std::vector<std::uint8_t>& rgba)
{
    if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * height * 4)
        return false;
    width_ = width;
    height_ = height;
    rgba_ = rgba;
    Analyse();
    return true;
}

void C3dTexture::SetDecalTransparentColor(const C3dColor& color)
{
    transparentColor_ = color;
    revision_ = NextKitRevision();
}

void C3dTexture::SetDecalTransparency(bool on)
{
    decalTransparency_ = on;
    revision_ = NextKitRevision();
}

void C3dTexture::Analyse()
{
    solidColor_ = {rgba_[0] / 255.0f, rgba_[1] / 255.0f, rgba_[2] / 255.0f};
    solid_ = true;
    // Compares red, green and blue with the first pixel and ignores alpha; a single pixel counts
    // as solid.
    for (std::size_t i = 4; i < rgba_.size() && solid_; i += 4)
        solid_ = std::equal(rgba_.begin() + i, rgba_.begin() + i + 3, rgba_.begin());
    revision_ = NextKitRevision();
}

bool C3dTexture::IsFullyTransparent() const
{
    // Compares packed bytes, as a colour set as 0.5 and one read back as 128 / 255 differ as
    // floats but both pack to 128.
    return decalTransparency_ && solid_ && Pack(solidColor_) == Pack(transparentColor_);
}
