#include "commands.hpp"

namespace oruapp {

std::vector<Command> segmentCommands() { return {}; }

}  // namespace oruapp
