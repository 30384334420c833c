#pragma once

#include "TvkLookAndFeel.h"

namespace qnk
{

/** The maker's look on top of tvk::LookAndFeel: voice-style text buttons drawn as lit segments
    or small screens (chosen by the voiceStyle property, accent from tvkArcColour), dark popup
    menus and a hardware-style knob with a shadowed cap, a tick scale and a glowing value arc.
    Buttons without a voiceStyle keep the tvk look. Message thread; must outlive the components
    it is set on. */
class LookAndFeel : public tvk::LookAndFeel
{
public:
    LookAndFeel();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};

} // namespace qnk
