// Writes what the page and its tests take from the game's own tables, at
// build time, so that no number is copied into JavaScript by hand:
//   game_tables PAGE_JS        the page's part, run first of its scripts: the
//                              table's size and description, the cursor ring's
//                              width, the Results boxes, the title, the sizes
//                              of the buffers the page writes into, a seat's
//                              longest name and how long a lost seat is tried
//   game_tables PAGE_JS TITLE  also the title alone, for index.html and the
//                              manifest
//   game_tables PAGE_JS TITLE PLACES
//                              also the places and piles the browser tests aim at
// Run under node, as icon_pixels is.
#include <cstdio>
#include <string>

#include "display/layout.h"
#include "online/protocol.h"
#include "session/dialogs.h"
#include "session/front_end.h"
#include "session/table_description.h"
#include "web/json.h"
#include "web/page_buffers.h"

namespace {

std::string Pos(TPos p) { return "[" + std::to_string(p.x) + "," + std::to_string(p.y) + "]"; }

std::string PageJs() {
  std::string boxes, lines;
  for (const TResultsBox& b : ResultsBoxes)
    boxes += std::string(boxes.empty() ? "" : ",") + "{\"x\":" + std::to_string(b.X) +
             ",\"y\":" + std::to_string(b.Y) + ",\"title\":" + Quoted(b.Title) + "}";
  for (const TResultsLine& l : ResultsLines)
    lines += std::string(lines.empty() ? "" : ",") + "{\"top\":" + std::to_string(l.Top) +
             ",\"caption\":" + Quoted(l.Caption) + "}";
  return "// Written at build time by web/game_tables.cpp from the game's own tables.\n"
         "Module.page = {game: {\"tableWidth\":" +
         std::to_string(TableWidth) + ",\"tableHeight\":" + std::to_string(TableHeight) +
         ",\"cursorRing\":" + std::to_string(CursorRing) +
         ",\"tableDescription\":" + Quoted(TableDescription) + ",\"results\":{\"boxes\":[" + boxes +
         "],\"lines\":[" + lines + "],\"width\":" + std::to_string(ResultsBoxWidth) +
         ",\"height\":" + std::to_string(ResultsBoxHeight) +
         ",\"captionLeft\":" + std::to_string(ResultsCaptionLeft) +
         ",\"valueLeft\":" + std::to_string(ResultsValueLeft) + "},\"title\":" + Quoted(AppTitle) +
         ",\"keyNameBytes\":" + std::to_string(KeyNameBytes) +
         ",\"textInBytes\":" + std::to_string(TextInBytes) +
         ",\"maxNameBytes\":" + std::to_string(online::MaxNameBytes) +
         ",\"awayMs\":" + std::to_string(online::AwayMs) +
         ",\"retryMs\":" + std::to_string(online::RetryMs) + "}};\n";
}

// The human's five places (stock, reserve, rows 1 to 3) and the sixteen
// piles, by their top-left corners; piles[0] is null, as PilePos[0] is unused.
std::string PlacesJson() {
  std::string slots, piles = "null";
  for (int slot = 1; slot <= 5; ++slot) slots += (slot > 1 ? "," : "") + Pos(SlotPos[1][slot]);
  for (int pile = 1; pile <= 16; ++pile) piles += "," + Pos(PilePos[pile]);
  return "{\"width\":" + std::to_string(TableWidth) + ",\"height\":" + std::to_string(TableHeight) +
         ",\"slots\":[" + slots + "],\"piles\":[" + piles + "]}\n";
}

bool Write(const char* path, const std::string& text) {
  std::FILE* out = std::fopen(path, "w");
  if (out && std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fclose(out) == 0)
    return true;
  std::fprintf(stderr, "game_tables: cannot write %s\n", path);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: game_tables PAGE_JS [TITLE [PLACES_JSON]]\n");
    return 2;
  }
  if (!Write(argv[1], PageJs())) return 1;
  if (argc >= 3 && !Write(argv[2], AppTitle)) return 1;
  if (argc == 4 && !Write(argv[3], PlacesJson())) return 1;
  return 0;
}
