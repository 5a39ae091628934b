/*
 * Keeps the accent on whatever value is passed, repainting only an enabled shape.
 */
#include "skeleton/GeneratedModel.h"

#include "skeleton/ElementTextures.h"

void GeneratedModel::SetAccent(int)
{
    accent = 1;
    if (shape && enabled)
        PaintWhole(ElementTextures::Get().accent);
}
