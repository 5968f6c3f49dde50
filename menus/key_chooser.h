#pragma once

#include <string_view>

#include "menus/session.h"

namespace meridux {

enum class ChooserPrompt { Without, With };
enum class YesNo { Yes, No };

inline constexpr std::string_view kWrongKeyMessage =
    "WHAT!!?   Try a key corresponding to a menu item!  ";

// Single-key choices and the fixed questions built on them.
class KeyChooser {
 public:
  explicit KeyChooser(Session& session) : s_(session) {}

  // Waits for one of the valid keys and returns its position, from 1.
  int choose(std::string_view validKeys, ChooserPrompt prompt);
  YesNo askYesNo();
  // Returns on Y; on N shows the main menu.
  void confirmAreYouSure();
  // Sets the hardcopy mode; on Y prepares the printer with three empty lines.
  void askHardcopy();
  void waitAnyKey();

 private:
  Session& s_;
};

}  // namespace meridux
