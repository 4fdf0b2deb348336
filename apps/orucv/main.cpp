// orucv: run the library's operations on image files, or a demo pipeline.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "commands.hpp"

using namespace oruapp;

namespace {

// Builds the command table fresh on each call: the demo first, then each group's commands in the
// listed group order, moved out of the vector the group function returns. This order is both the
// help listing order and the lookup order in main, so with a duplicate name the earlier command
// wins.
std::vector<Command> allCommands() {
  std::vector<Command> all;
  all.push_back(demoCommand());
  for (auto group : {filterCommands, morphCommands, featureCommands, segmentCommands, statsCommands})
    for (auto& c : group()) all.push_back(std::move(c));
  return all;
}

void printHelp(const std::vector<Command>& cmds) {
  std::printf(
      "usage: orucv COMMAND [ARGS] [options]\n"
      "       orucv --version | --help | COMMAND --help\n\n"
      "Runs orucv's image operations on PNG (8-bit gray or RGB, 16-bit gray) and binary\n"
      "PGM/PPM files. Outputs are written to a temporary name and renamed when complete.\n"
      "Exit status: 0 success, 1 processing error, 2 usage error.\n\ncommands:\n");
  for (const auto& c : cmds) std::printf("  %-10s %s\n", c.name.c_str(), c.summary.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0] is skipped, so args[0] is the command name or a top-level flag.
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto cmds = allCommands();
  try {
    // With no arguments the help text is still printed, but the exit status is 2 (usage error),
    // unlike an explicit --help, which returns 0.
    if (args.empty()) {
      printHelp(cmds);
      return 2;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
      printHelp(cmds);
      return 0;
    }
    if (args[0] == "--version") {
      const LibraryVersion* v = orucvGetLibVersion();
      std::printf("%s %s, built %s (version %d.%d.%d, build 0x%x, cpu %s)\n", v->nameText, v->versionText,
                  v->buildDateText, v->versionMajor, v->versionMinor, v->versionPatch, unsigned(v->buildNumber),
                  v->cpuCode);
      return 0;
    }
    for (const auto& c : cmds) {
      if (c.name != args[0]) continue;
      const std::vector<std::string> rest(args.begin() + 1, args.end());
      // A --help or -h anywhere after the command name wins, even over malformed options, because
      // it is checked before parseArgs sees them.
      for (const auto& r : rest)
        if (r == "--help" || r == "-h") {
          std::printf("%s", commandHelp(c).c_str());
          return 0;
        }
      Args a = parseArgs(c.options, rest, c.name);
      // The positional count must match exactly; too few and too many are the same usage error.
      if (a.positional.size() != c.positionals)
        throw UsageError("'" + c.name + "' takes " + c.usage + " (see orucv " + c.name + " --help).");
      c.run(a);
      return 0;
    }
    // Reached only when no command name matched args[0].
    throw UsageError("unknown command '" + args[0] + "' (see orucv --help).");
  } catch (const UsageError& e) {
    std::fprintf(stderr, "orucv: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orucv: %s\n", e.what());
    return 1;
  }
}
