// Debian's stb is header-only plus a shared library of the implementations; the browser build has no such
// library, so the implementations the engine uses are compiled here once.

#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>
