#pragma once

#include "AdviceList.h"
#include "LexameterEditor.h"
#include "LexameterProcessor.h"
#include "QnkColours.h"

#include "../lookandfeel/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Lexameter::test
{

// The names every card test uses.
using Lexameter::Advice;
using Lexameter::Measurement;
using View = LexameterEditor::View;
namespace colours = qnk::colours;

/** The separator between the parts of a line: a middle dot with two spaces either side. */
inline const juce::String dot { juce::CharPointer_UTF8 ("  \xc2\xb7  ") };

/** A processor with its editor, the editor's areas set to their places in the 950 x 800 window. */
class EditorPaintTest : public ::testing::Test
{
protected:
    EditorPaintTest()
    {
        editor = std::make_unique<LexameterEditor> (processor);
        editor->stopTimer();
        editor->levelCardsArea = { 24, 258, 794, 148 };
        editor->roomToneArea = { 24, 418, 794, 52 };
        editor->adviceArea = { 24, 482, 902, 272 };
        editor->adviceViewportBounds = { 42, 534, 866, 204 };
    }

    ~EditorPaintTest() override
    {
        editor.reset();
    }

    juce::ScopedJuceInitialiser_GUI gui;
    LexameterProcessor processor;
    std::unique_ptr<LexameterEditor> editor;
};

/** A finished result of the given kind with sound at a passing level, as a View shows it. */
inline LexameterEditor::View makeResultView (int kind = Measurement::exported, float rms = -20.0f)
{
    LexameterEditor::View view;
    auto& m = view.current.measurement;
    m.kind = kind;
    m.finished = true;
    m.pass = 1;
    m.seconds = 600.0f;
    m.rms = rms;
    m.peak = -6.0f;
    m.truePeak = -5.5f;
    m.noise = -65.0f;
    m.head = 0.8f;
    m.tail = 3.0f;
    m.channels = 1;
    m.sampleRate = 44100.0f;
    view.current.finishedAt = 1700000000000;
    view.exportTab = kind != Measurement::playback;
    return view;
}

inline Advice adviceFor (const LexameterEditor::View& view)
{
    return view.current.measurement.kind == Measurement::none
               ? Advice {}
               : createAdvice (view.current.measurement, view.current.history.get(),
                               view.filesMode ? &view.fileInfo : nullptr);
}

/** One drawing of a text: the colour of its first glyph and that glyph's origin (baseline). */
struct DrawnText
{
    juce::Colour colour;
    juce::Point<float> origin;
};

/** Every place where text was drawn whole, in font (typeface and height): a run of glyphs on one
    baseline, each close after the one before, so that two texts drawn apart do not join. */
inline std::vector<DrawnText> findText (const RecordingRenderer& renderer, const juce::Font& font, const juce::String& text)
{
    juce::Array<int> glyphNumbers;
    juce::Array<float> offsets;
    font.getGlyphPositions (text, glyphNumbers, offsets);

    // Whitespace is laid out but never drawn.
    std::vector<int> wanted;
    auto character = text.getCharPointer();
    for (int i = 0; i < glyphNumbers.size() && ! character.isEmpty(); ++i)
    {
        const auto c = character.getAndAdvance();
        if (! juce::CharacterFunctions::isWhitespace (c) && c != 0xa0)
            wanted.push_back (glyphNumbers[i]);
    }

    const auto glyphs = renderer.glyphs();
    std::vector<DrawnText> found;

    if (wanted.empty())
        return found;

    const auto sameFont = [&font] (const juce::Font& other)
    {
        return other.getTypefaceName() == font.getTypefaceName()
            && other.getTypefaceStyle() == font.getTypefaceStyle()
            && std::abs (other.getHeight() - font.getHeight()) < 0.01f;
    };

    for (size_t start = 0; start + wanted.size() <= glyphs.size(); ++start)
    {
        bool match = true;

        for (size_t k = 0; k < wanted.size() && match; ++k)
        {
            const auto& glyph = glyphs[start + k];
            match = glyph.glyph == wanted[k] && sameFont (glyph.font);

            if (match && k > 0)
            {
                const auto step = glyph.bounds.getPosition() - glyphs[start + k - 1].bounds.getPosition();
                match = std::abs (step.y) < 0.01f && step.x > 0.0f && step.x < 2.0f * font.getHeight();
            }
        }

        if (match)
            found.push_back ({ glyphs[start].colour, glyphs[start].bounds.getPosition() });
    }

    return found;
}

/** The colours in which text was drawn whole in font. */
inline std::vector<juce::Colour> textColours (const RecordingRenderer& renderer, const juce::Font& font, const juce::String& text)
{
    std::vector<juce::Colour> colours;
    for (const auto& drawn : findText (renderer, font, text))
        colours.push_back (drawn.colour);
    return colours;
}

/** Filled paths whose bounds match area within tolerance, in drawing order. */
inline std::vector<RecordingRenderer::Operation> pathsAt (const RecordingRenderer& renderer,
                                                          juce::Rectangle<float> area, float tolerance = 0.05f)
{
    std::vector<RecordingRenderer::Operation> found;

    for (const auto& op : renderer.paths())
        if (std::abs (op.bounds.getX() - area.getX()) <= tolerance
            && std::abs (op.bounds.getY() - area.getY()) <= tolerance
            && std::abs (op.bounds.getWidth() - area.getWidth()) <= tolerance
            && std::abs (op.bounds.getHeight() - area.getHeight()) <= tolerance)
            found.push_back (op);

    return found;
}

/** Every recorded operation has finite coordinates and no negative size. */
inline void expectSaneGeometry (const RecordingRenderer& renderer)
{
    for (const auto& op : renderer.operations)
    {
        const auto& b = op.bounds;
        EXPECT_TRUE (std::isfinite (b.getX()) && std::isfinite (b.getY())
                     && std::isfinite (b.getWidth()) && std::isfinite (b.getHeight()));
        EXPECT_GE (b.getWidth(), 0.0f);
        EXPECT_GE (b.getHeight(), 0.0f);
    }
}

} // namespace Lexameter::test
