#pragma once
// What a model file says about the pictures on its faces: which runs of faces
// wear which image file (named as the file names it), and how the file's
// texture coordinates reach into an image. Only for showing the model; the
// mesh keeps its texture coordinates exactly as the file has them.

#include <string>
#include <vector>

struct TextureRun {
    int firstFace = 0;
    int faceCount = 0;
    std::string texture;  // as the file names it
};

struct ModelTextures {
    std::vector<TextureRun> runs;
    // How many texture-coordinate units the image's width and height take:
    // 1 for coordinates in 0..1, the skin's size for coordinates in pixels.
    float uSpan = 1.0f;
    float vSpan = 1.0f;
    // True when v counts up from the image's bottom row (OBJ, 3DS); false
    // when it counts down from the top (MD2).
    bool vFromBottom = true;

    // Face `face` wears `texture` (nothing when it is empty). Faces are given
    // in increasing order; neighbours wearing the same image share a run.
    void Add(int face, const std::string& texture)
    {
        if (texture.empty())
            return;
        if (!runs.empty() && runs.back().texture == texture &&
            runs.back().firstFace + runs.back().faceCount == face) {
            ++runs.back().faceCount;
            return;
        }
        runs.push_back({face, 1, texture});
    }
};
