// Writes the window icon at the sizes asked, as raw R, G, B bytes row by row,
// for png.mjs to encode: the page's install icons are the game's own drawing.
// Usage (under node): icon_pixels SIZE FILE [SIZE FILE ...]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "resources/pictures.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: icon_pixels SIZE FILE [SIZE FILE ...]\n");
    return 2;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    const int size = std::atoi(argv[i]);
    if (size < 16 || size > 1024) {
      std::fprintf(stderr, "icon_pixels: size %s is not from 16 to 1024\n", argv[i]);
      return 2;
    }
    const TBitmap icon = MakeIcon(size);
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<size_t>(size) * static_cast<size_t>(size) * 3);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const uint32_t p = icon.Pixel(x, y);
        rgb.push_back(static_cast<unsigned char>(p >> 16));
        rgb.push_back(static_cast<unsigned char>(p >> 8));
        rgb.push_back(static_cast<unsigned char>(p));
      }
    }
    std::FILE* out = std::fopen(argv[i + 1], "wb");
    if (!out || std::fwrite(rgb.data(), 1, rgb.size(), out) != rgb.size() ||
        std::fclose(out) != 0) {
      std::fprintf(stderr, "icon_pixels: cannot write %s\n", argv[i + 1]);
      return 1;
    }
  }
  return 0;
}
