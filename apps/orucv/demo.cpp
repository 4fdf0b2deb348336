#include "commands.hpp"

namespace oruapp {

extern const uint8_t kDefaultImagePng[];
extern const size_t kDefaultImagePngSize;

Command demoCommand() {
  Command c;
  c.name = "demo";
  c.usage = "[--input FILE] [--output DIR]";
  c.summary = "run a pipeline of library operations on a picture and write every stage";
  c.positionals = 0;
  c.options = {{"input", "FILE", "PNG or PGM/PPM picture to use instead of the built-in one", ""},
               {"output", "DIR", "folder for the stage images and the contact sheet", "orucv-demo"}};
  c.run = [](const Args&) { throw ProcessingError("the demo is not available in this build."); };
  return c;
}

}  // namespace oruapp
