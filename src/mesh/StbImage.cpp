// The one compiled copy of the stb image loader (texture images of imported
// models).

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
