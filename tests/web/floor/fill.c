// The floor page's whole game: a felt-coloured table picture in wasm memory.
#include <stdint.h>

static uint32_t Pixels[612 * 413];

__attribute__((export_name("fill"))) uint32_t* fill(void) {
  for (int i = 0; i < 612 * 413; ++i) Pixels[i] = 0xff336600u;
  return Pixels;
}
