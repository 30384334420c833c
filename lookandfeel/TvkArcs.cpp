/*
 * Turns angles measured clockwise from twelve o'clock into points, arc paths and dot rectangles
 * around a centre.
 */
#include "TvkArcs.h"

#include <cmath>

namespace tvk::arcs
{

juce::Point<float> pointAt (float cx, float cy, float radius, float angle)
{
    // Screen y grows downward, hence sine for x and minus cosine for y: angle 0 gives (cx, cy -
    // radius) and a quarter turn gives (cx + radius, cy).
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

juce::Path arc (float cx, float cy, float radius, float fromAngle, float toAngle)
{
    juce::Path path;
    path.addCentredArc (cx, cy, radius, radius, 0.0f, fromAngle, toAngle, true);
    return path;
}

juce::Rectangle<float> dotAt (float cx, float cy, float radius, float angle, float diameter)
{
    return juce::Rectangle<float> (diameter, diameter).withCentre (pointAt (cx, cy, radius, angle));
}

} // namespace tvk::arcs
