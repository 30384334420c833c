#pragma once

#include "ChapterMap.h"

#include "../lookandfeel/RecordingRenderer.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace Lexameter::test
{

/** A history whose every bin has the same level and peak (in dB), with events at the given
    times, all at the given peak (dBFS). */
inline std::shared_ptr<History> makeHistory (int bins, double binSeconds, float levelDb, float peakDb,
                                             std::vector<float> eventTimes = {}, float eventDb = -1.0f)
{
    auto history = std::make_shared<History>();
    history->numBins = bins;
    history->binSeconds = binSeconds;

    for (int i = 0; i < bins && i < History::maxBins; ++i)
    {
        history->power[i] = std::pow (10.0f, levelDb / 10.0f);
        history->peak[i] = std::pow (10.0f, peakDb / 20.0f);
    }

    for (size_t i = 0; i < eventTimes.size() && i < (size_t) History::maxEvents; ++i)
    {
        history->eventSeconds[i] = eventTimes[i];
        history->eventPeak[i] = std::pow (10.0f, eventDb / 20.0f);
        history->numEvents = (int) i + 1;
    }

    history->eventsTotal = (int) eventTimes.size();
    return history;
}

/** A finished result of the given kind and length with an average level of rmsDb. */
inline PassResult makeResult (std::shared_ptr<History> history, int kind = Measurement::exported,
                              float seconds = 0.0f, float rmsDb = -20.0f)
{
    PassResult result;
    result.measurement.kind = kind;
    result.measurement.finished = true;
    result.measurement.seconds = seconds;
    result.measurement.rms = rmsDb;
    result.history = std::move (history);
    return result;
}

/** The map painted into an image scaled by scale, through a recording renderer. */
struct MapCanvas
{
    MapCanvas (LexameterEditor::ChapterMap& map, float scale)
        : image (juce::Image::ARGB, std::max (1, juce::roundToInt ((float) map.getWidth() * scale)),
                 std::max (1, juce::roundToInt ((float) map.getHeight() * scale)), true),
          renderer (image), g (renderer)
    {
        g.addTransform (juce::AffineTransform::scale (scale));
        map.paint (g);
    }

    juce::Image image;
    RecordingRenderer renderer;
    juce::Graphics g;
};

/** The glyph numbers that drawing text puts on screen (whitespace is not drawn). */
inline std::vector<int> visibleGlyphs (const juce::Font& font, const juce::String& text)
{
    juce::Array<int> glyphNumbers;
    juce::Array<float> offsets;
    font.getGlyphPositions (text, glyphNumbers, offsets);

    std::vector<int> glyphs;
    auto character = text.getCharPointer();
    for (int i = 0; i < glyphNumbers.size() && ! character.isEmpty(); ++i, ++character)
        if (! juce::CharacterFunctions::isWhitespace (*character))
            glyphs.push_back (glyphNumbers[i]);
    return glyphs;
}

/** Where text was drawn in font (its first glyph's origin), or nothing when it was not drawn. */
inline std::optional<juce::Point<float>> findText (const RecordingRenderer& renderer, const juce::Font& font,
                                                   const juce::String& text)
{
    const auto expected = visibleGlyphs (font, text);
    const auto drawn = renderer.glyphs();

    if (expected.empty())
        return std::nullopt;

    for (size_t start = 0; start + expected.size() <= drawn.size(); ++start)
    {
        bool same = true;
        for (size_t i = 0; i < expected.size() && same; ++i)
            same = drawn[start + i].glyph == expected[i]
                    && std::abs (drawn[start + i].font.getHeight() - font.getHeight()) < 0.01f
                    && drawn[start + i].font.getTypefacePtr() == font.getTypefacePtr();

        // Consecutive glyphs of one text share a baseline.
        for (size_t i = 1; i < expected.size() && same; ++i)
            same = drawn[start + i].bounds.getY() == drawn[start].bounds.getY();

        if (same)
            return drawn[start].bounds.getPosition();
    }

    return std::nullopt;
}

/** A mouse event at (x, y) in the map. */
inline juce::MouseEvent mouseAt (juce::Component& component, float x, float y)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), { x, y }, {},
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, { x, y }, now, 1, false };
}

} // namespace Lexameter::test
