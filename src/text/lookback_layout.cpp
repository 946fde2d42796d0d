/*
 * Takes a snapshot of the text window's settings from the engine, so whoever holds the layout need
 * not read the window's geometry or font size again.
 */
#include "text/lookback_layout.h"

#include "host/engine.h"

namespace torvane::text {

LookbackLayout lookbackLayout(const Engine& engine) {
  const TextState& text = engine.text;
  LookbackLayout layout;
  layout.textLeft = text.textLeft;
  layout.textTop = text.textTop;
  layout.charsPerLine = text.charsPerLine;
  layout.fontWidth = text.fontWidth;
  layout.fontHeight = text.fontHeight;
  layout.pitchX = text.pitchX;
  layout.pitchY = text.pitchY;
  layout.bold = text.bold;
  layout.shadow = GlyphShadow::from(text.shadow, text.shadowOffsetSet, text.shadowDX, text.shadowDY);
  layout.vertical = text.vertical;
  layout.rubyOn = text.rubyOn;
  layout.ruby = text.ruby;
  // An empty face name means no face was chosen, so the default text face stands in, the same rule
  // windowFace applies.
  layout.faceName = text.faceName.empty() ? engine.fonts.defaultTextFace : text.faceName;
  layout.window = {text.windowLeft, text.windowTop, text.windowRight, text.windowBottom};
  return layout;
}

}  // namespace torvane::text
