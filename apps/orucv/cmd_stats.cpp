#include "commands.hpp"

namespace oruapp {

std::vector<Command> statsCommands() { return {}; }

}  // namespace oruapp
