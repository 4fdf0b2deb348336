// The tool's commands, grouped by library area; main.cpp lists them.
#pragma once

#include <vector>

#include "cli.hpp"
#include "image_io.hpp"

namespace oruapp {

std::vector<Command> filterCommands();
std::vector<Command> morphCommands();
std::vector<Command> featureCommands();
std::vector<Command> segmentCommands();
std::vector<Command> statsCommands();
Command demoCommand();

// Input and output helpers shared by the commands.
Image loadInput(const std::string& path);
Image toGray8(const Image& img);
void saveOutput(const std::string& path, const Image& img);

// Shared by the harris command and the demo.
std::vector<Point> harrisPeaks(const Image& gray, int window, float k, float quality, int maxPeaks,
                               std::vector<Oru32f>* response);
void drawCrosses(Image& rgb, const std::vector<Point>& pts, const uint8_t colour[3]);
Image grayToRgb(const Image& gray);

}  // namespace oruapp
