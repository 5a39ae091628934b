#pragma once
// Wavefront material libraries (.mtl): the image each material maps as its
// diffuse colour ("map_Kd"). Everything else in a library is left aside.

#include <map>
#include <string>

// Adds to `images` the image file of every material of the library at
// `path` that has one (material name -> file name as the library gives it);
// a material already in `images` keeps its image. A library that cannot be
// read adds nothing.
void ReadObjMaterialImages(const std::string& path, std::map<std::string, std::string>& images);
