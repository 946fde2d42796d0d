/* What a plug-in sees of the host: the callbacks the executable exports by name, and the entry
 * points the host looks up in plug-ins. Plain C, so plug-ins written in C include it too.
 *
 * Handles are opaque pointers to the host's own objects. A drawing context (TorvGetDestDC,
 * TorvGetSrcDC, the contexts an effect receives) is a picture of the game's screen size; pixel
 * buffers are 24-bit BGR, rows bottom-up, each row padded to 4 bytes. */
#ifndef TORVANE_PLUGIN_API_H
#define TORVANE_PLUGIN_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Filled by AllocDIB. The pixel copy is given back with FreeDIB. */
typedef struct TorvDIB {
  int32_t width;
  int32_t height;
  int32_t paletteEntries; /* 0 for 24-bit pictures */
  uint8_t* bits;          /* bottom-up rows, 4-byte aligned; the palette of a paletted picture first */
} TorvDIB;

/* Left, top, right, bottom; right and bottom excluded. */
typedef struct TorvClipRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
} TorvClipRect;

/* exec_dll: returns 1 when the window must be repainted. */
typedef int32_t (*TorvPlugInMainEntry)(void* instance, void* window, const char* parameters, int32_t* retValue,
                                       char* retString);
/* Layer plug-ins. */
typedef void (*TorvLayerInitializeEntry)(const char* parameters);
typedef void (*TorvLayerFinalizeEntry)(void);
typedef int32_t (*TorvLayerTimerEntry)(void);
typedef void (*TorvLayerDrawEntry)(uint8_t* scenePixels, const TorvClipRect* clip);
typedef int32_t (*TorvLayerMessageEntry)(const char* message, int32_t* retValue, char* retString);

/* Host callbacks. Sprite numbers outside 0 ... 999 and contexts that are not the host's make a
 * call do nothing (results 0). */
void* TorvGetWindow(void);
int32_t TorvGetWindowSize(int32_t* width, int32_t* height);
void* TorvGetDestDC(void);
void* TorvGetSrcDC(void);
void TorvRefreshWindow(void);
int32_t TorvDoEvents(void);
/* faceName must hold 256 bytes. */
void TorvGetFontType(char* faceName, int32_t* index);
/* archivePath must hold 256 bytes. */
int32_t TVAGetFile(const char* name, char* archivePath, int32_t* offset, int32_t* length);
void AllocDIB(TorvDIB* dib, const char* specification);
void FreeDIB(TorvDIB* dib);
int32_t GetSpriteData(int32_t number, int32_t* width, int32_t* height, int32_t* cellCount);
void BltSpriteTo(void* context, int32_t number);
void BltBGTo(void* context);
void RenderSprite(int32_t number, int32_t cell, int32_t alpha, int32_t x, int32_t y);
void DrawClear(void);
void DrawFill(int32_t red, int32_t green, int32_t blue);
void DrawBG(void);
void DrawBG2(int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t angle);
void DrawSP(int32_t number, int32_t cell, int32_t alpha, int32_t x, int32_t y);
void DrawSP2(int32_t number, int32_t cell, int32_t alpha, int32_t cx, int32_t cy, int32_t sx, int32_t sy,
             int32_t angle);

#ifdef __cplusplus
}
#endif

#endif
