#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Lexameter
{

/** The program's icon rendered square at the given size in pixels; a null image if it cannot be drawn. */
juce::Image createAppIcon (int size);

} // namespace Lexameter
