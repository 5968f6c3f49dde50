// A small program on the real terminal for the end-to-end tests of the
// terminal itself: a screen in several colours and code page 437 glyphs, then
// the code of every key read, one per line, until q. The key ! makes a memory
// fault. Ends with status 3 when the terminal goes away.
#include <sys/mman.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "console/backend/ncurses_terminal.h"
#include "console/console.h"

namespace {

using meridux::Console;

std::string repeat(int count, int code) {
  return std::string(static_cast<std::size_t>(count), static_cast<char>(code));
}

void drawScreen(Console& console) {
  console.setColour(7, 0);
  console.clear();
  console.setColour(14, 1);
  console.printText("CONSOLE DEMO");
  console.endLine();
  console.setColour(7, 0);
  console.printText(repeat(20, 196));
  console.setColour(12, 0);
  console.printText(repeat(5, 219));
  console.endLine();
  console.setColour(20, 0);
  console.printText("BLINK");
  console.setColour(10, 0);
  console.printText(" BRIGHT");
  console.setColour(3, 4);
  console.printText(" CYAN ON RED");
  console.endLine();
  console.setColour(7, 0);
  // Smiley, heart, house, shades, a double frame and the no-break space.
  console.printText(std::string{1, 3, 127, static_cast<char>(176), static_cast<char>(177),
                                static_cast<char>(178), static_cast<char>(201),
                                static_cast<char>(205), static_cast<char>(187),
                                static_cast<char>(255), '|'});
  console.endLine();
  console.printText("Press keys; q ends.");
  console.endLine();
}

// A real memory fault, for the fatal-signal path: a write to a page that
// allows no access.
void touchForbiddenMemory() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page != MAP_FAILED) {
    *static_cast<volatile char*>(page) = 1;
  }
}

std::string describe(const std::string& key) {
  std::string text = "KEY";
  for (unsigned char c : key) {
    text += " " + std::to_string(c);
  }
  return text;
}

}  // namespace

// With the argument "inkey" keys are read by looking without waiting, in a loop.
int main(int argc, char** argv) {
  const bool look = argc > 1 && std::string_view(argv[1]) == "inkey";
  try {
    meridux::NcursesTerminal terminal;
    Console console(terminal, terminal);
    drawScreen(console);
    for (;;) {
      std::string key = look ? console.inkey() : console.waitKey();
      if (key.empty()) {
        continue;
      }
      if (key == "q") {
        return 0;
      }
      console.printText(describe(key));
      console.endLine();
      if (key == "!") {
        touchForbiddenMemory();
      } else if (key == "w") {
        // A full line leaves the cursor at the pending column.
        console.printText(repeat(80, '='));
      }
    }
  } catch (const meridux::TerminalGone&) {
    return 3;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "console_demo: %s\n", error.what());
    return 1;
  }
}
