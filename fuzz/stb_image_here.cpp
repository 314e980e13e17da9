// stb_image's decoder built here, with the fuzzer's coverage and the sanitizers, in place of the
// system's prebuilt libstb: the same source, so the same decoding the game does, now seen by the
// fuzzer. (libwebp stays the system's: its crashes are caught, but it gives no coverage.)
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
