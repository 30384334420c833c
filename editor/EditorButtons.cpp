/*
 * Paints the editor's text buttons through its look, plus an info button and a switch, and decides
 * whether the R-88 settings switch starts on. Text-button colour follows toggle and hover state.
 * The switch draws a track, a knob that moves when toggled, and a label. The preference is read
 * from and written to settings under the product name. When nothing is stored, its default is
 * whether an R-88 VST3 install exists in one of three folders. The overloads that take folders run
 * that search from other roots.
 */
#include "LexameterEditor.h"

#include "QnkColours.h"
#include "TvkSettings.h"

namespace
{
    const juce::String productName { "Lexameter" };
}

void LexameterEditor::Look::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    // Toggled buttons are white, hovered ones use the normal text colour, and the rest are dimmed.
    const auto colour = button.getToggleState() ? juce::Colours::white
                      : highlighted             ? qnk::colours::text
                                                : qnk::colours::textDim;
    g.setFont (uiFont (12.0f, tvk::fonts::semiBold));
    g.setColour (colour);
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);
}

void LexameterEditor::InfoButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    // Centres a 22-pixel square and draws a 20.8 circle inset 0.6 within it, so the 1.2 stroke
    // stays inside the square.
    const auto x0 = ((float) getWidth() - 22.0f) * 0.5f + 0.6f;
    const auto y0 = ((float) getHeight() - 22.0f) * 0.5f + 0.6f;
    const juce::Rectangle<float> circle (x0, y0, 20.8f, 20.8f);

    g.setColour (highlighted ? qnk::colours::text : qnk::colours::textDim);
    g.drawEllipse (circle, 1.2f);
    g.setFont (uiFont (12.0f, tvk::fonts::semiBold));
    g.drawText ("i", circle, juce::Justification::centred, false);
}

void LexameterEditor::R88Switch::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto on = getToggleState();

    const auto column = juce::jmin (w, 30.0f);
    // When the button is narrower than the 30-wide track, tx goes negative and the track is
    // centred on the button. Example: w = 20 gives tx = -5, so the track spans -5 to 25.
    const auto tx = (column - 30.0f) * 0.5f;
    const auto ty = (h - 16.0f) * 0.5f;

    g.setColour (on ? juce::Colour (0xff1d3b39) : qnk::colours::track);
    g.fillRoundedRectangle (tx, ty, 30.0f, 16.0f, 8.0f);

    g.setColour (on ? Lexameter::colours::tealLight : qnk::colours::textDim);
    // The knob is 12 across and 2 below the track's top. Its centre sits 8 from the track's left
    // when off and 22 when on.
    g.fillEllipse ((on ? tx + 22.0f : tx + 8.0f) - 6.0f, ty + 2.0f, 12.0f, 12.0f);

    // The label starts up to 8 pixels after the track, or less when the button has no room.
    const auto labelX = column + juce::jmin (w - column, 8.0f);
    g.setColour (on || highlighted ? qnk::colours::text : qnk::colours::textDim);
    g.setFont (uiFont (12.0f, tvk::fonts::semiBold));
    g.drawText ("R-88 settings", juce::Rectangle<float> (labelX, 0.0f, w - labelX, h),
                juce::Justification::centredLeft, false);
}

bool LexameterEditor::isR88Installed()
{
    // Searches from the file system root and the user's home folder.
    return isR88Installed (juce::File ("/"), juce::File::getSpecialLocation (juce::File::userHomeDirectory));
}

bool LexameterEditor::isR88Installed (const juce::File& systemRoot, const juce::File& home)
{
    // A .vst3 bundle is a folder; a single-file install counts as well. A folder whose lookup
    // failed (an empty path) is not searched at all rather than read as the file system's root.
    const auto found = [] (const juce::File& base, const char* relativePath)
    {
        return base != juce::File() && base.getChildFile (relativePath).exists();
    };

    return found (systemRoot, "usr/lib/vst3/R-88.vst3")
        || found (systemRoot, "usr/local/lib/vst3/R-88.vst3")
        || found (home, ".vst3/R-88.vst3");
}

bool LexameterEditor::readR88Preference()
{
    // Returns the stored choice. When none is stored, it falls back to whether R-88 is found
    // installed.
    return tvk::settings::getBool (productName, r88PreferenceName, isR88Installed());
}

bool LexameterEditor::readR88Preference (const juce::File& systemRoot, const juce::File& home)
{
    return tvk::settings::getBool (productName, r88PreferenceName, isR88Installed (systemRoot, home));
}

void LexameterEditor::writeR88Preference (bool show)
{
    tvk::settings::setBool (productName, r88PreferenceName, show);
}
