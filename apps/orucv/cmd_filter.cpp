#include "commands.hpp"

namespace oruapp {

std::vector<Command> filterCommands() { return {}; }

}  // namespace oruapp
