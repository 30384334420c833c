/*
 * Fills one segment of a segment-style button as a translucent rounded rectangle, inset from the
 * given bounds and tinted by its on and lit state.
 */
#include "QnkSegment.h"

namespace qnk
{

void fillSegment (juce::Graphics& g, juce::Rectangle<float> bounds, float inset, juce::Colour accent,
                  bool on, bool lit)
{
    // Example: bounds 20 wide with an inset of 10 leave width 0, and any larger inset is clamped
    // to 0 as well, so the early return below draws nothing.
    const auto width = juce::jmax (0.0f, bounds.getWidth() - 2.0f * inset);
    const auto height = juce::jmax (0.0f, bounds.getHeight() - 2.0f * inset);

    if (width <= 0.0f || height <= 0.0f)
        return;

    // Shifting by half a pixel and shrinking by one leaves half a pixel clear on every side of the
    // inset area.
    const juce::Rectangle<float> shape (bounds.getX() + inset + 0.5f, bounds.getY() + inset + 0.5f,
                                        juce::jmax (0.0f, width - 1.0f), juce::jmax (0.0f, height - 1.0f));

    // When off and not lit the white fill has alpha 0, so the shape is still filled but leaves no
    // visible mark.
    if (on)
        g.setColour (accent.withAlpha (lit ? 0.28f : 0.22f));
    else
        g.setColour (juce::Colours::white.withAlpha (lit ? 0.06f : 0.0f));

    g.fillRoundedRectangle (shape, 1.6f);
}

} // namespace qnk
