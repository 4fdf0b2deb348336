#include "commands.hpp"

namespace oruapp {

std::vector<Command> featureCommands() { return {}; }

}  // namespace oruapp
