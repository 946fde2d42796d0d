#include "access/voicing.h"

#include "access/page_text.h"
#include "base/cp932.h"
#include "engine/engine.h"

#include <algorithm>

namespace torvane::access {

namespace {

// Lines are joined by a blank: a wrap can fall inside a sentence or a word.
std::string spokenForm(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

void speakRestOfPage(Engine& engine, size_t from) {
  AccessState& access = engine.access;
  access.spokenPage = engine.text.pagesBegun;
  access.spokenBytes = engine.text.shownText.size();
  const std::string rest = spokenForm(pageTextUtf8(engine, from));
  if (rest.find_first_not_of(" \xE3\x80\x80") == std::string::npos) return;  // blanks only
  engine.platform.speech().say(rest);
}

}  // namespace

void toggleVoicing(Engine& engine) {
  AccessState& access = engine.access;
  access.voicing = !access.voicing;
  if (access.voicing) speakRestOfPage(engine, 0);
  else engine.platform.speech().silence();
}

void voicePage(Engine& engine) {
  const AccessState& access = engine.access;
  if (!access.voicing) return;
  // The count starts again when the engine is set up anew (definereset).
  const bool samePage =
      access.spokenPage == engine.text.pagesBegun && access.spokenBytes <= engine.text.shownText.size();
  speakRestOfPage(engine, samePage ? access.spokenBytes : 0);
}

void voiceHighlight(Engine& engine, std::string_view sjis) {
  if (!engine.access.voicing) return;
  const std::string text = spokenForm(base::scriptToUtf8(sjis));
  if (text.empty()) return;
  engine.platform.speech().say(text);
}

}  // namespace torvane::access
