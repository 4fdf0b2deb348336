// Command-line framework of the orucv tool: commands with documented options, errors a
// person can act on (usage errors exit 2, processing errors exit 1), progress on a tty.
#pragma once

#include <orucv.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace oruapp {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct ProcessingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const char* statusName(OruStatus s);
// Throws ProcessingError naming the operation and the status when s is an error.
void checkStatus(OruStatus s, const std::string& what);

struct OptionSpec {
  std::string name;       // without the leading dashes
  std::string valueName;  // empty for a flag
  std::string help;
  std::string defaultValue;
};

class Args {
 public:
  std::vector<std::string> positional;

  bool flag(const std::string& name) const { return values_.count(name) != 0; }
  std::string text(const std::string& name) const;
  long integer(const std::string& name, long lo, long hi) const;
  double number(const std::string& name, double lo, double hi) const;
  // One of the listed words; returns its index.
  int choice(const std::string& name, const std::vector<std::string>& words) const;
  // "X,Y" with 0 <= X < w and 0 <= Y < h.
  std::pair<int, int> point(const std::string& name, int w, int h) const;

 private:
  friend Args parseArgs(const std::vector<OptionSpec>&, const std::vector<std::string>&, const std::string&);
  std::map<std::string, std::string> values_;
  std::map<std::string, std::string> defaults_;
};

Args parseArgs(const std::vector<OptionSpec>& specs, const std::vector<std::string>& argv,
               const std::string& command);

struct Command {
  std::string name;
  std::string usage;    // e.g. "INPUT OUTPUT [options]"
  std::string summary;  // one line
  std::string details;  // paragraphs shown by CMD --help
  std::vector<OptionSpec> options;
  size_t positionals = 2;
  std::function<void(const Args&)> run;
};

std::string commandHelp(const Command& c);

// Prints a progress line to stderr when stderr is a terminal.
void progress(const std::string& text);

}  // namespace oruapp
