// Line input: the prompt and "? ", one line typed and edited, the answer taken out of it.
#include "console/line_editor.h"

namespace console {

std::string Console::inputLine(const std::string& prompt) {
  for (;;) {
    writeText(prompt + "? ", false);
    LineEditor editor(*this);
    const std::string line = editor.read();
    newline();  // from the row of the editing position
    if (std::optional<std::string> answer = takeAnswer(line)) {
      // A break press made while typing is answered now that the line is complete.
      host_.serviceBreak();
      return *answer;
    }
    newline();
    write("Redo from start");
    newline();
  }
}

}  // namespace console
