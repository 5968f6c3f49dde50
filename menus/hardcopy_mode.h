#pragma once

namespace meridux {

// Whether listing and summary lines are also sent to the printer.
enum class HardcopyMode { Off, PrinterCopy, ScreenReprint };

}  // namespace meridux
