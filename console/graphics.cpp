// Placeholder until the graphics screen is written.
#include "console/graphics.h"

namespace console {
Graphics::Graphics(Console& console) : console_(console) {}
void Graphics::enter(int, int) {}
void Graphics::line(double, double, double, double, int) {}
void Graphics::pset(double, double, int) {}
void Graphics::draw(const std::string&) {}
}  // namespace console
