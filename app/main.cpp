#include "app/program.h"

int main() {
  return meridux::runProgram();
}
