#pragma once
// Closing a file can wait for the disk: when it is the last hold on a file
// that was replaced or never had a name, the system frees the file's blocks
// then (and some file systems discard them one by one, waiting for each).
// These close such files on a thread of the process's own, in the order
// given, so that the work that let go of them goes on at once. Without a
// thread to be had, they close at once. A program that ends first leaves
// the closing to the system.

#include <cstdio>

void CloseInBackground(int descriptor);
void CloseInBackground(std::FILE* file);
