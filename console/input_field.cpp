#include "console/console.h"
#include "console/field_convert.h"
#include "console/line_editor.h"

namespace meridux {

std::string Console::readLine() {
  return LineEditor(*this).readLine();
}

FieldValue Console::inputField(std::string_view prompt, FieldKind kind) {
  for (;;) {
    // Prompts are written without the fitting test: the date prompt relies on
    // filling its first line exactly.
    writeRaw(prompt);
    writeRaw("? ");
    const std::string line = readLine();
    if (kind == FieldKind::Text) {
      if (auto text = convertTextField(line)) {
        return {std::move(*text), 0.0f};
      }
    } else {
      const NumberFieldResult result = convertNumberField(line);
      if (result.outcome == NumberFieldOutcome::Accepted) {
        return {std::string(), result.value};
      }
      if (result.outcome == NumberFieldOutcome::Overflow) {
        endLine();
        writeRaw("Overflow");
      }
    }
    endLine();
    writeRaw("Redo from start");
    endLine();
  }
}

}  // namespace meridux
