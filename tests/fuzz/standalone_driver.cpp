// Drives LLVMFuzzerTestOneInput where libFuzzer is not available: the kept
// corpus first, then random and mutated inputs until the time is up. The
// input under test is written to <artifact prefix>current-input first, so a
// crash leaves it behind; a clean run removes it.
//   standalone_driver [-max_total_time=S] [-artifact_prefix=P] [dir...]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Feeds inputs to the linked fuzz target in one process, with no coverage feedback. After the
// corpus has been replayed once, each further input is either random bytes or a mutated corpus
// entry, and a few of these join the corpus to be mutated again. The target reports a failure by
// ending the process, so the loop looks at no result.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::string artifact;

void runOne(const std::string& input) {
  {
    // The inner block closes the stream, and so writes out its buffer, before the target runs;
    // otherwise an abort could leave the file without the input.
    std::ofstream out(artifact, std::ios::binary | std::ios::trunc);
    out << input;
  }
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

std::string mutate(std::string input, std::mt19937& rng) {
  // The zero byte is built by count, since the literal "\0" would become an empty string.
  static const std::string pieces[] = {
      "\r\n", "\n",  "\r", ",",   "\"",  " ", "\t", "\x1a", std::string(1, '\0'),
      "900",  "901", "-1", "2.5", "1E50"};
  const int edits = 1 + static_cast<int>(rng() % 4);
  for (int e = 0; e < edits; ++e) {
    // at may equal the size: an insertion then appends, while erasing and overwriting are skipped.
    const std::size_t at = input.empty() ? 0 : rng() % (input.size() + 1);
    switch (rng() % 4) {
      case 0:
        input.insert(at, pieces[rng() % std::size(pieces)]);
        break;
      case 1:
        if (at < input.size()) {
          input.erase(at, 1 + rng() % 8);
        }
        break;
      case 2:
        if (at < input.size()) {
          input[at] = static_cast<char>(rng());
        }
        break;
      default:
        input.insert(at, 1, static_cast<char>(rng()));
        break;
    }
  }
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 20;
  std::string prefix = "./";
  std::vector<std::string> corpus;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("-max_total_time=", 0) == 0) {
      seconds = std::stod(arg.substr(16));
    } else if (arg.rfind("-artifact_prefix=", 0) == 0) {
      prefix = arg.substr(17);
    } else if (!arg.empty() && arg[0] != '-') {
      for (const auto& e : std::filesystem::directory_iterator(arg)) {
        std::ifstream in(e.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
    }
  }
  // Plain joining: a prefix that names a folder needs its final slash.
  artifact = prefix + "current-input";
  // The loop below takes a remainder by corpus.size(), which must not be zero.
  if (corpus.empty()) {
    corpus.push_back("01-15-1990\r\n 0 \r\n 0 \r\n 0 \r\n 1 \r\nA\r\n");
  }
  for (const auto& input : corpus) {
    runOne(input);
  }
  std::mt19937 rng(std::random_device{}());
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long runs = 0;
  while (std::chrono::steady_clock::now() < end) {
    std::string input;
    if (rng() % 8 == 0) {
      input.resize(rng() % 256);
      for (char& c : input) {
        c = static_cast<char>(rng());
      }
    } else {
      input = mutate(corpus[rng() % corpus.size()], rng);
    }
    runOne(input);
    // About one input in 64 is kept; the size limit stops entries from growing without end through
    // repeated mutation.
    if (rng() % 64 == 0 && input.size() < 4096) {
      corpus.push_back(input);
    }
    ++runs;
  }
  std::filesystem::remove(artifact);
  std::printf("Done %ld runs in %.0f second(s)\n", runs, seconds);
  return 0;
}
