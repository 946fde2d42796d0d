#pragma once
// emscripten's C library converts no CP932: in the web build the code page's converter is the
// Linux C library's, carried over as tables (web/cp932_iconv.cpp). Only the CP932 table code
// includes this; every other user of iconv keeps the C library's own.

#include <iconv.h>

iconv_t torvaneCp932IconvOpen(const char* to, const char* from);
size_t torvaneCp932Iconv(iconv_t converter, char** in, size_t* inLeft, char** out, size_t* outLeft);
int torvaneCp932IconvClose(iconv_t converter);

#define iconv_open torvaneCp932IconvOpen
#define iconv torvaneCp932Iconv
#define iconv_close torvaneCp932IconvClose
