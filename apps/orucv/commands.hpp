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

// The operations behind the commands, shared with the demo.
enum class MorphOp { Erode, Dilate, Open, Close, Tophat, Gradient };
Image runGaussian(const Image& in, int kernel, float sigma, BorderType border, double value);
Image runCanny(const Image& gray, int kernel, MaskSize mask, NormType norm, BorderType border, Oru8u value, float low,
               float high);
// shape: 0 rectangle, 1 cross, 2 ellipse.
Image runMorph(MorphOp op, const Image& in, int shape, int w, int h, BorderType border, long value);
std::vector<Oru32s> runLabels(const Image& marker, int32_t norm, int32_t* count);
Image labelImage(const std::vector<Oru32s>& labels, int width, int height);
std::vector<Point> harrisPeaks(const Image& gray, int window, float k, float quality, int maxPeaks,
                               std::vector<Oru32f>* response);
void drawCrosses(Image& rgb, const std::vector<Point>& pts, const uint8_t colour[3]);
Image grayToRgb(const Image& gray);

}  // namespace oruapp
