// A sound-press plug-in for the tests: its "compressed" format is a WAV file with the bytes
// "PRESS" in front; expand writes the WAV behind them to the target.

#include <cstdio>
#include <cstring>

extern "C" int expand(const char* source, const char*, const char* target) {
  std::FILE* in = std::fopen(source, "rb");
  if (!in) return 0;
  char magic[5];
  std::FILE* out = nullptr;
  if (std::fread(magic, 1, 5, in) == 5 && std::memcmp(magic, "PRESS", 5) == 0) out = std::fopen(target, "wb");
  if (out) {
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) std::fwrite(buffer, 1, got, out);
    std::fclose(out);
  }
  std::fclose(in);
  return out ? 1 : 0;
}
