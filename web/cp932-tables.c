/* Prints the host C library's CP932 conversions as C initialisers, for the web build, whose C
 * library has no CP932 converter: every single byte and byte pair that converts to one UTF-32
 * character, then every basic-plane character that converts back to CP932: the two arrays of
 * Cp932Mapping {code, length in bytes, character} that web/cp932_iconv.cpp includes. */
#include <iconv.h>
#include <stdio.h>
#include <string.h>

static int convert(iconv_t converter, const unsigned char* in, size_t length, unsigned char* out, size_t room) {
  char* inPointer = (char*)in;
  char* outPointer = (char*)out;
  size_t inLeft = length, outLeft = room;
  iconv(converter, NULL, NULL, NULL, NULL);
  if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == (size_t)-1 || inLeft != 0) return -1;
  return (int)(room - outLeft);
}

int main(void) {
  iconv_t toUnicode = iconv_open("UTF-32LE", "CP932");
  iconv_t toCp932 = iconv_open("CP932", "UTF-32LE");
  if (toUnicode == (iconv_t)-1 || toCp932 == (iconv_t)-1) {
    fprintf(stderr, "cp932-tables: the C library has no CP932 converter\n");
    return 1;
  }
  unsigned char in[4], out[8];
  printf("static const Cp932Mapping kToUnicode[] = {\n");
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    size_t length = code < 0x100 ? 1 : 2;
    if (length == 2 && (code >> 8) < 0x81) continue;
    if (length == 1) in[0] = (unsigned char)code;
    else in[0] = (unsigned char)(code >> 8), in[1] = (unsigned char)code;
    if (convert(toUnicode, in, length, out, sizeof out) != 4) continue;
    printf("  {0x%X, %u, 0x%X},\n", code, (unsigned)length,
           (unsigned)(out[0] | out[1] << 8 | out[2] << 16 | (unsigned)out[3] << 24));
  }
  printf("};\nstatic const Cp932Mapping kFromUnicode[] = {\n");
  for (unsigned unicode = 0; unicode <= 0xFFFF; ++unicode) {
    in[0] = (unsigned char)unicode, in[1] = (unsigned char)(unicode >> 8), in[2] = 0, in[3] = 0;
    int length = convert(toCp932, in, 4, out, sizeof out);
    if (length == 1) printf("  {0x%X, 1, 0x%X},\n", out[0], unicode);
    else if (length == 2) printf("  {0x%X, 2, 0x%X},\n", (unsigned)(out[0] << 8 | out[1]), unicode);
  }
  printf("};\n");
  iconv_close(toUnicode);
  iconv_close(toCp932);
  return 0;
}
