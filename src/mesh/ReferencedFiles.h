#pragma once
// Finding the files a model file names (material libraries, texture images).
// The names come from the file, so they are only looked up: nothing is run
// and nothing but the model's own folder and the places the name leads to
// from there are searched.

#include <string>
#include <vector>

// The regular files that `name`, as the model file at `modelPath` gives it,
// may mean, best first. Two places are tried: the name as a path relative to
// the model's folder (Windows separators taken as folder separators), then
// its last component alone beside the model; an absolute name is only looked
// for beside the model. At each place: the exact name, then the name in
// other letter case (files written on systems that ignore case), and, with
// `otherImageExtensions`, files with the same base name and an extension of
// an image format the texture loader reads (a skin named .pcx beside a .png
// of the same picture).
std::vector<std::string> FindReferencedFiles(const std::string& modelPath, const std::string& name,
                                             bool otherImageExtensions);
