#pragma once

#include <juce_graphics/juce_graphics.h>

/** Arc geometry shared by the knobs. Angles are radians clockwise from twelve o'clock. */
namespace tvk::arcs
{

/** The point at the angle on the circle of the radius around (cx, cy). */
juce::Point<float> pointAt (float cx, float cy, float radius, float angle);

/** An open arc of the radius around (cx, cy) from one angle to another, as a new sub-path. */
juce::Path arc (float cx, float cy, float radius, float fromAngle, float toAngle);

/** A circle of the diameter centred on the point at the angle on the circle of the radius. */
juce::Rectangle<float> dotAt (float cx, float cy, float radius, float angle, float diameter);

} // namespace tvk::arcs
