/* A sample plug-in: general entry for exec_dll and a layer that draws a moving square.
 *
 * exec_dll "sample.dll/COMMAND":
 *   add A B       ret_value = A + B, ret_string = the sum as text
 *   size          ret_value = screen height, ret_string = "WIDTH,HEIGHT"
 *   sprite N      ret_value = cell count of sprite N, ret_string = "WIDTH,HEIGHT,CELLS"
 *   picture SPEC  loads an image through the host: ret_string = "WIDTH,HEIGHT,PALETTE",
 *                 ret_value = blue, green, red of its bottom-left pixel as 0xRRGGBB
 *   fill R G B    fills the screen with the colour and shows it; asks for a repaint
 *   stamp N X Y   draws the background and cell 0 of sprite N at (X, Y) on the screen; asks
 *                 for a repaint
 *   wait          handles window messages until the program is shutting down
 *
 * setlayer N, INTERVAL, "sample.dll/X Y SIZE RRGGBB": a SIZE x SIZE square at (X, Y) that
 * moves SIZE pixels to the right at every Timer call and, once it has left the screen on the
 * right, comes back on the left. layermessage N, TEXT:
 *   colour RRGGBB  changes the colour (the layer is redrawn)
 *   ticks          ret_value = Timer calls so far
 *   where          ret_string = "X,Y"
 * Finalize writes "sample_finalized.txt" in the game folder. */

#include "plugin_api.h"

#include <stdio.h>
#include <string.h>

static int32_t squareX, squareY, squareSize = 16;
static unsigned squareColour = 0xFFFFFF;
static int32_t timerCalls;

static void putString(char* retString, const char* text) {
  strncpy(retString, text, 255);
  retString[255] = '\0';
}

static int32_t runCommand(const char* parameters, int32_t* retValue, char* retString) {
  char text[256];
  int a = 0, b = 0, c = 0;
  if (sscanf(parameters, "add %d %d", &a, &b) == 2) {
    *retValue = a + b;
    snprintf(text, sizeof text, "%d", a + b);
    putString(retString, text);
    return 0;
  }
  if (strcmp(parameters, "size") == 0) {
    int32_t width = 0, height = 0;
    *retValue = TorvGetWindowSize(&width, &height);
    snprintf(text, sizeof text, "%d,%d", (int)width, (int)height);
    putString(retString, text);
    return 0;
  }
  if (sscanf(parameters, "sprite %d", &a) == 1) {
    int32_t width = 0, height = 0, cells = 0;
    *retValue = GetSpriteData(a, &width, &height, &cells);
    snprintf(text, sizeof text, "%d,%d,%d", (int)width, (int)height, (int)cells);
    putString(retString, text);
    return 0;
  }
  if (strncmp(parameters, "picture ", 8) == 0) {
    TorvDIB dib;
    AllocDIB(&dib, parameters + 8);
    snprintf(text, sizeof text, "%d,%d,%d", (int)dib.width, (int)dib.height, (int)dib.paletteEntries);
    putString(retString, text);
    *retValue = 0;
    if (dib.bits && dib.paletteEntries == 0)
      *retValue = dib.bits[2] << 16 | dib.bits[1] << 8 | dib.bits[0]; /* the first row is the bottom one */
    FreeDIB(&dib);
    return 0;
  }
  if (sscanf(parameters, "fill %d %d %d", &a, &b, &c) == 3) {
    DrawFill(a, b, c);
    TorvRefreshWindow();
    return 1;
  }
  if (sscanf(parameters, "stamp %d %d %d", &a, &b, &c) == 3) {
    DrawBG();
    DrawSP(a, 0, 255, b, c);
    return 1;
  }
  if (strcmp(parameters, "wait") == 0) {
    while (!TorvDoEvents()) {
    }
    return 0;
  }
  putString(retString, "unknown command");
  *retValue = -1;
  return 0;
}

int32_t TorvPlugInMain(void* instance, void* window, const char* parameters, int32_t* retValue, char* retString) {
  if (!instance || window != TorvGetWindow()) {
    putString(retString, "wrong handles");
    return 0;
  }
  return runCommand(parameters, retValue, retString);
}

void Initialize(const char* parameters) {
  sscanf(parameters, "%d %d %d %x", &squareX, &squareY, &squareSize, &squareColour);
  if (squareSize < 1) squareSize = 1;
}

void Finalize(void) {
  FILE* file = fopen("sample_finalized.txt", "w");
  if (!file) return;
  fprintf(file, "%d\n", (int)timerCalls);
  fclose(file);
}

int32_t Timer(void) {
  int32_t width = 0, height = 0;
  TorvGetWindowSize(&width, &height);
  ++timerCalls;
  squareX += squareSize;
  /* However long the player stays, the square is on the screen. */
  if (width > 0 && squareX >= width) squareX %= width;
  return 1;
}

/* The scene is the screen's size: 24-bit blue, green, red, rows bottom-up, 4-byte aligned. */
void Draw(uint8_t* pixels, const TorvClipRect* clip) {
  int32_t width = 0, height = 0;
  TorvGetWindowSize(&width, &height);
  int32_t stride = (width * 3 + 3) / 4 * 4;
  int32_t left = squareX > clip->left ? squareX : clip->left;
  int32_t top = squareY > clip->top ? squareY : clip->top;
  int32_t right = squareX + squareSize < clip->right ? squareX + squareSize : clip->right;
  int32_t bottom = squareY + squareSize < clip->bottom ? squareY + squareSize : clip->bottom;
  for (int32_t y = top; y < bottom; ++y) {
    uint8_t* row = pixels + (size_t)(height - 1 - y) * stride;
    for (int32_t x = left; x < right; ++x) {
      row[x * 3] = squareColour & 0xFF;
      row[x * 3 + 1] = squareColour >> 8 & 0xFF;
      row[x * 3 + 2] = squareColour >> 16 & 0xFF;
    }
  }
}

int32_t Message(const char* message, int32_t* retValue, char* retString) {
  char text[64];
  unsigned colour = 0;
  if (sscanf(message, "colour %x", &colour) == 1) {
    squareColour = colour;
    return 1;
  }
  if (strcmp(message, "ticks") == 0) {
    *retValue = timerCalls;
    return 0;
  }
  if (strcmp(message, "where") == 0) {
    snprintf(text, sizeof text, "%d,%d", (int)squareX, (int)squareY);
    putString(retString, text);
    return 0;
  }
  return 0;
}
