/*
 * Implements the command-line plumbing of orucv. parseArgs turns an argument list into an Args
 * holding the given option values, the spec defaults and the positional words. The typed getters
 * of Args then check and convert each option only when it is read, throwing UsageError with the
 * option name, the allowed range and the given text. checkStatus turns a negative library status
 * into a ProcessingError whose message uses statusName. commandHelp renders a Command's usage,
 * summary, details and option table, and progress writes status lines only when stderr is a
 * terminal.
 */
#include "cli.hpp"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace oruapp {

// Maps each listed status to the spelling of its enumerator for error messages; any other value
// falls to the generic phrase, so the result is never null.
const char* statusName(OruStatus s) {
  switch (s) {
    case oruStatusOutputFull: return "oruStatusOutputFull";
    case oruStatusRoiTrimmed: return "oruStatusRoiTrimmed";
    case oruStatusKernelNotSymmetric: return "oruStatusKernelNotSymmetric";
    case oruStatusSizeWarning: return "oruStatusSizeWarning";
    case oruStatusZeroDenominator: return "oruStatusZeroDenominator";
    case oruStatusNothingDone: return "oruStatusNothingDone";
    case oruStatusOk: return "oruStatusOk";
    case oruStatusBadArgument: return "oruStatusBadArgument";
    case oruStatusBadSize: return "oruStatusBadSize";
    case oruStatusBadRange: return "oruStatusBadRange";
    case oruStatusNullPointer: return "oruStatusNullPointer";
    case oruStatusDivideByZero: return "oruStatusDivideByZero";
    case oruStatusOutOfRange: return "oruStatusOutOfRange";
    case oruStatusBadSpec: return "oruStatusBadSpec";
    case oruStatusBadMode: return "oruStatusBadMode";
    case oruStatusBadStep: return "oruStatusBadStep";
    case oruStatusBadThreshold: return "oruStatusBadThreshold";
    case oruStatusBadMaskSize: return "oruStatusBadMaskSize";
    case oruStatusBadAnchor: return "oruStatusBadAnchor";
    case oruStatusBadChannelCount: return "oruStatusBadChannelCount";
    case oruStatusZeroDivisor: return "oruStatusZeroDivisor";
    case oruStatusBadCoi: return "oruStatusBadCoi";
    case oruStatusBadNumChannels: return "oruStatusBadNumChannels";
    case oruStatusBadMetrics: return "oruStatusBadMetrics";
    case oruStatusBadDataType: return "oruStatusBadDataType";
    case oruStatusStepNotMultiple: return "oruStatusStepNotMultiple";
    case oruStatusBadBorder: return "oruStatusBadBorder";
    case oruStatusBadNorm: return "oruStatusBadNorm";
    case oruStatusBadFilterType: return "oruStatusBadFilterType";
    case oruStatusSizeOverflow: return "oruStatusSizeOverflow";
    case oruStatusInPlaceNotSupported: return "oruStatusInPlaceNotSupported";
    default: return "an unknown status";
  }
}

// Zero and positive statuses return silently; the message carries both the name and the numeric
// code, so an unlisted code can still be identified.
void checkStatus(OruStatus s, const std::string& what) {
  if (s < 0)
    throw ProcessingError(what + " failed with " + statusName(s) + " (" + std::to_string(s) + ").");
}

// A given value wins even when it is empty (a flag stores an empty string). Otherwise the spec
// default is used, and an empty string when neither exists, which integer and number then reject.
std::string Args::text(const std::string& name) const {
  auto it = values_.find(name);
  if (it != values_.end()) return it->second;
  auto d = defaults_.find(name);
  return d != defaults_.end() ? d->second : std::string();
}

// strtol must consume the whole text: the *end test rejects trailing characters such as '5x',
// errno catches overflow, and empty text is refused explicitly because strtol would read it as 0.
// Bounds are inclusive; for example 40 against 1..31 throws.
long Args::integer(const std::string& name, long lo, long hi) const {
  const std::string t = text(name);
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(t.c_str(), &end, 10);
  if (t.empty() || *end || errno || v < lo || v > hi)
    throw UsageError("option --" + name + " must be an integer from " + std::to_string(lo) + " to " +
                     std::to_string(hi) + ", not '" + t + "'.");
  return v;
}

// Same whole-text rule as integer, plus isfinite so that 'inf' and 'nan', which strtod accepts,
// are refused; bounds are inclusive, so 0.25 passes when hi is 0.25.
double Args::number(const std::string& name, double lo, double hi) const {
  const std::string t = text(name);
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(t.c_str(), &end);
  if (t.empty() || *end || errno || !std::isfinite(v) || v < lo || v > hi) {
    std::ostringstream m;
    m << "option --" << name << " must be a number from " << lo << " to " << hi << ", not '" << t << "'.";
    throw UsageError(m.str());
  }
  return v;
}

// Matching is exact and case-sensitive. The returned index follows the order of words, and callers
// map indexes to library values, so reordering a list changes its meaning.
int Args::choice(const std::string& name, const std::vector<std::string>& words) const {
  const std::string t = text(name);
  for (size_t i = 0; i < words.size(); ++i)
    if (words[i] == t) return int(i);
  std::string list;
  for (size_t i = 0; i < words.size(); ++i) list += (i ? ", " : "") + words[i];
  throw UsageError("option --" + name + " must be one of " + list + ", not '" + t + "'.");
}

std::pair<int, int> Args::point(const std::string& name, int w, int h) const {
  const std::string t = text(name);
  int x = 0, y = 0;
  char tail = 0;
  // The trailing %c detects extra characters: '3,4' converts 2 fields and passes, '3,4z' converts
  // 3 and is rejected. The bounds come from the loaded image, so this needs the image size first.
  if (std::sscanf(t.c_str(), "%d,%d%c", &x, &y, &tail) != 2 || x < 0 || y < 0 || x >= w || y >= h)
    throw UsageError("option --" + name + " must be X,Y inside the " + std::to_string(w) + "x" +
                     std::to_string(h) + " image, not '" + t + "'.");
  return {x, y};
}

Args parseArgs(const std::vector<OptionSpec>& specs, const std::vector<std::string>& argv,
               const std::string& command) {
  Args a;
  // Only specs with a non-empty default are recorded, so text() falls back to them for options
  // that were not given.
  for (const auto& s : specs)
    if (!s.defaultValue.empty()) a.defaults_[s.name] = s.defaultValue;
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    // Anything that is not '--' followed by at least one character is positional, including '-x'
    // and a bare '--'.
    if (arg.size() > 2 && arg.rfind("--", 0) == 0) {
      std::string name = arg.substr(2), value;
      // '--name=value' splits at the first '=', so a value that itself contains '=' stays whole.
      const auto eq = name.find('=');
      const bool inlineValue = eq != std::string::npos;
      if (inlineValue) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
      const OptionSpec* spec = nullptr;
      // Linear search over the specs; if two specs share a name, the later one wins.
      for (const auto& s : specs)
        if (s.name == name) spec = &s;
      if (!spec) throw UsageError("'" + command + "' has no option --" + name + " (see orucv " + command + " --help).");
      // Without '=', an option that has a valueName takes the next argument as its value, even
      // when that argument starts with '--'.
      if (!spec->valueName.empty() && !inlineValue) {
        if (i + 1 >= argv.size()) throw UsageError("option --" + name + " needs a value " + spec->valueName + ".");
        value = argv[++i];
      }
      if (spec->valueName.empty() && inlineValue) throw UsageError("option --" + name + " takes no value.");
      // A repeated option overwrites the earlier value; flags store an empty string, and flag()
      // tests only presence.
      a.values_[name] = value;
    } else {
      a.positional.push_back(arg);
    }
  }
  return a;
}

std::string commandHelp(const Command& c) {
  std::ostringstream o;
  o << "usage: orucv " << c.name << " " << c.usage << "\n\n" << c.summary << "\n";
  if (!c.details.empty()) o << "\n" << c.details << "\n";
  if (!c.options.empty()) o << "\noptions:\n";
  for (const auto& s : c.options) {
    std::string left = "  --" + s.name + (s.valueName.empty() ? "" : " " + s.valueName);
    // Pads the option column to 26 characters so the help texts line up; a longer left part puts
    // its help on the next line, indented by 26 spaces.
    if (left.size() < 26) left.resize(26, ' ');
    else left += "\n" + std::string(26, ' ');
    o << left << s.help;
    if (!s.defaultValue.empty()) o << " (default " << s.defaultValue << ")";
    o << "\n";
  }
  return o.str();
}

void progress(const std::string& text) {
  // isatty keeps progress lines out of redirected or piped stderr, so scripted runs see only
  // errors.
  if (isatty(STDERR_FILENO)) std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace oruapp
