#include "commands.hpp"

namespace oruapp {

std::vector<Command> morphCommands() { return {}; }

}  // namespace oruapp
