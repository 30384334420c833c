/*
 * Paints the editor from the rectangles that resized stored and from a View built fresh on each
 * paint. paint draws the background, header title, content card, then the status bar, level cards,
 * room tone card and advice column, each only when the clip region touches its area; the footer
 * line is always drawn. paintOverChildren draws above the child components: a fade at the bottom
 * of a scrollable advice list, then either the drop overlay while dragHover is set or a pulsing
 * amber dot on the button of the pass being measured.
 */
#include "LexameterEditor.h"

#include "AdviceList.h"
#include "QnkColours.h"
#include "QnkFonts.h"
#include "QnkWordmark.h"

#include <cmath>

namespace
{
    const juce::Colour contentOutline { 0xff2c2e34 };

    void paintHeader (juce::Graphics& g, juce::Rectangle<int> header)
    {
        // The 140 by 22 px wordmark sits at the header's left, centred vertically.
        qnk::drawWordmark (g, { (float) header.getX(), (float) header.getY() + (float) (header.getHeight() - 22) / 2.0f, 140.0f, 22.0f },
                           qnk::colours::text);

        const auto boldFont = qnk::fonts::displayFont (16.0f, 1);
        const auto lightFont = qnk::fonts::displayFont (16.0f, 0);
        const auto w1 = LexameterEditor::getTextWidth (boldFont, "LEXA");
        const auto w2 = LexameterEditor::getTextWidth (lightFont, "METER");
        const auto right = (float) header.getRight();
        // The title is laid out from the right: METER ends 40 px from the header's right edge and
        // LEXA ends 10 px before METER starts; resized uses the same widths to place the export
        // settings button.
        const int x2 = juce::roundToInt (right - 40.0f - w2);
        const int x1 = juce::roundToInt (right - 40.0f - w2 - 10.0f - w1);
        // The baseline is 5.76 px below the header's centre; with y 0 and height 56 that is 28 +
        // 5.76, rounded to 34.
        const int baseline = juce::roundToInt ((float) (header.getY() + header.getHeight() / 2) + 5.76f);

        g.setFont (boldFont);
        g.setColour (qnk::colours::text);
        g.drawSingleLineText ("LEXA", x1, baseline, juce::Justification::left);

        g.setFont (lightFont);
        g.setColour (qnk::colours::textDim);
        g.drawSingleLineText ("METER", x2, baseline, juce::Justification::left);
    }

    void paintContentCard (juce::Graphics& g, juce::Rectangle<int> area)
    {
        const auto r = area.toFloat();
        g.setColour (qnk::colours::surface);
        g.fillRoundedRectangle (r, 4.8f);
        g.setColour (contentOutline);
        // The outline is inset half a pixel and shrunk by one so the 1 px stroke falls on pixel
        // centres inside the fill; sizes are clamped at zero.
        g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f),
                                juce::jmax (r.getHeight() - 1.0f, 0.0f), 4.8f, 1.0f);
    }

    void paintDropOverlay (juce::Graphics& g, int width, int height)
    {
        g.fillAll (juce::Colours::black.withAlpha (0.55f));

        // The dashed frame is inset 24 px on every side; at sizes under 48 px it collapses to
        // zero.
        const auto w = (float) juce::jmax (width - 48, 0);
        const auto h = (float) juce::jmax (height - 48, 0);

        juce::Path frame, dashed;
        frame.addRoundedRectangle (24.0f, 24.0f, w, h, 12.0f);
        // Dashes are 10 px drawn then 7 px skipped.
        const float dashes[] { 10.0f, 7.0f };
        juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createDashedStroke (dashed, frame, dashes, 2);
        g.setColour (Lexameter::colours::tealLight);
        g.fillPath (dashed);

        // No colour is set here, so the heading is drawn in the frame's teal.
        g.setFont (LexameterEditor::uiFont (24.0f, tvk::fonts::bold));
        // The heading box ends 40 px above the frame's bottom and the subtitle box starts 40 px
        // below its top; both are centred, so the two lines sit 20 px above and below the frame's
        // middle.
        g.drawText ("Drop to check", juce::Rectangle<int> (24, 24, (int) w, juce::jmax ((int) h - 40, 0)),
                    juce::Justification::centred, false);

        g.setFont (LexameterEditor::uiFont (14.0f, tvk::fonts::regular));
        g.setColour (qnk::colours::text);
        g.drawText ("WAV or MP3: one chapter, several, or a whole folder",
                    juce::Rectangle<int> (24, 64, (int) w, juce::jmax (height - 88, 0)),
                    juce::Justification::centred, false);
    }
}

void LexameterEditor::paint (juce::Graphics& g)
{
    g.fillAll (qnk::colours::background);

    if (g.clipRegionIntersects (headerArea))
        paintHeader (g, headerArea);

    // The card is drawn on every paint, whatever the clip region.
    paintContentCard (g, contentArea);

    // Built once and shared by the status bar, cards and advice column.
    const auto view = makeView();
    const auto advice = makeAdvice (view);

    if (g.clipRegionIntersects (statusBarArea))
        paintStatusBar (g, view, advice);

    if (g.clipRegionIntersects (levelCardsArea))
        paintLevelCards (g, view, advice);

    if (g.clipRegionIntersects (roomToneArea))
        paintRoomToneCard (g, view, advice);

    if (g.clipRegionIntersects (adviceArea))
    {
        const auto& previous = view.previous;

        // While a new live pass runs and an earlier result exists, the advice column shows that
        // earlier result, marked not live, under a line giving its length, export or played, its
        // finish time when known, and that a new one is being measured.
        if (view.live && previous.measurement.kind != Lexameter::Measurement::none)
        {
            auto shown = view;
            shown.current = previous;
            shown.live = false;

            juce::String line = formatLength (previous.measurement.seconds) + (view.exportTab ? " export" : " played");

            if (previous.finishedAt > 0)
                line << middleDotSeparator << formatClockTime (previous.finishedAt);

            line << middleDotSeparator << "measuring a new one";

            // Advice for the earlier result is created without file details.
            paintAdviceColumn (g, shown, Lexameter::createAdvice (previous.measurement, previous.history.get(), nullptr), line);
        }
        else
        {
            paintAdviceColumn (g, view, advice, {});
        }
    }

    g.setFont (uiFont (12.0f, tvk::fonts::regular));
    g.setColour (qnk::colours::textFaint);
    g.drawText (isStandalone ? "Also a VST3 plugin, to check as you mix in your DAW."
                             : "Put it last on your output. It only listens: your sound is never changed.",
                footerArea, juce::Justification::centredLeft, false);
}

void LexameterEditor::paintOverChildren (juce::Graphics& g)
{
    const auto b = adviceViewportBounds;

    // The fade is drawn only when the list is taller than the viewport and not scrolled to within
    // 2 px of its end, and never under the drop overlay; it is 34 px high and stops 10 px short of
    // the right edge.
    if (adviceList != nullptr
         && adviceList->getHeight() > adviceViewport.getHeight()
         && adviceViewport.getViewPositionY() + adviceViewport.getHeight() < adviceList->getHeight() - 2
         && b.getWidth() > 0
         && ! dragHover)
    {
        const auto top = (float) (b.getBottom() - 34);
        g.setGradientFill (juce::ColourGradient (qnk::colours::well.withAlpha (0.0f), 0.0f, top,
                                                 qnk::colours::well, 0.0f, (float) b.getBottom(), false));
        g.fillRect (juce::Rectangle<int> (b.getX(), b.getBottom() - 34, juce::jmax (b.getWidth() - 10, 0), 34));
    }

    if (dragHover)
    {
        paintDropOverlay (g, getWidth(), getHeight());
        // The measuring dot is not drawn over the drop overlay.
        return;
    }

    const auto d = getMeasuringDotBounds();

    if (d.getWidth() > 0.0f && d.getHeight() > 0.0f)
    {
        // s swings between -1 and 1 at 0.8 cycles a second, so the halo's alpha runs 0.05 to 0.35
        // and the dot's 0.5 to 1.0; timerCallback repaints the dot's area on each tick to animate
        // it.
        const auto s = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 0.8 * juce::Time::getMillisecondCounterHiRes() / 1000.0);
        g.setColour (qnk::colours::amber.withAlpha (0.2f + 0.15f * s));
        g.fillEllipse (d.expanded (3.0f));
        g.setColour (qnk::colours::amber.withAlpha (0.75f + 0.25f * s));
        g.fillEllipse (d);
    }
}
