/*
 * Checks how the editor paints its three level cards (average level, peaks, noise floor) by
 * calling paintLevelCards on a 950 × 800 canvas and inspecting both the renderer's recorded
 * operations and the resulting pixels. The constants rebuild the card layout from the default area
 * (24, 258, 794, 148), so tests can locate each card's inner box, its 32 bar segments and the
 * bar's top without asking the editor. Each paint call replaces the canvas and every helper reads
 * the latest one, so a test must paint before reading colours or text. Cases cover the empty
 * state, segment lighting, badges, live versus finished passes, narrow layouts and non-finite or
 * degenerate inputs.
 */
#include "CardPainting.h"

#include <limits>

namespace
{

using namespace Lexameter::test;

// Built from UTF-8 bytes; every expected tick label, limit line and value that shows a negative
// number starts with this string, so the comparisons match the editor's text exactly.
const juce::String minus { juce::CharPointer_UTF8 ("\xe2\x88\x92") };
// Expected segment pixels: darkGreen is what a lit level segment below the band shows, and the two
// unlit colours separate segments whose centre value lies inside the scale's band from those
// outside it.
const juce::Colour darkGreen { 0xff3a8f63 }, unlitInBand { 0xff1f3a2a }, unlitOutside { 0xff26282e };
// Non-finite inputs for the cases that must read as not measured.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The cards of the 950 x 800 window: three cards in (24, 258, 794, 148).
constexpr float cardWidth = (794.0f - 24.0f) / 3.0f;
// The inner box leaves 16 px of padding on each side: 256.67 − 32 = 224.67 px.
constexpr float innerWidth = cardWidth - 32.0f;
// Thirty-two segments and 31 gaps of 2 px share the inner width: (224.67 − 62) / 32 ≈ 5.08 px per
// segment.
constexpr float segmentWidth = (innerWidth - 62.0f) / 32.0f;
// Sums the card's stacked header rows from the area's top down to the bar: 258 + 10 + 32 + 1 + 38
// + 3 + 15 + 9 = 366.
constexpr float barTop = 258.0f + 10.0f + 32.0f + 1.0f + 38.0f + 3.0f + 15.0f + 9.0f;

// Cards are 12 px apart, which is why three cards take 794 − 24 px; card 0's inner box starts at
// 24 + 16 = 40 and card 1's at 40 + 268.67 = 308.67.
float innerLeft (int card)   { return 24.0f + (float) card * (cardWidth + 12.0f) + 16.0f; }
// Each step is one segment plus its 2 px gap: segment 1 of card 0 starts at 40 + 5.08 + 2 = 47.08.
float segmentLeft (int card, int segment) { return innerLeft (card) + (float) segment * (segmentWidth + 2.0f); }

// Each helper gives the font the editor uses for one kind of text; the text lookups take it
// together with the string, so a different size or weight would find nothing.
juce::Font valueFont (float height = 36.0f) { return LexameterEditor::uiFont (height, tvk::fonts::bold); }
juce::Font smallFont()                      { return LexameterEditor::uiFont (11.5f, tvk::fonts::regular); }
juce::Font unitFont()                       { return LexameterEditor::uiFont (14.0f, tvk::fonts::medium); }
juce::Font tickFont()                       { return LexameterEditor::uiFont (10.5f, tvk::fonts::medium); }
juce::Font pillFont()                       { return LexameterEditor::uiFont (14.4f, tvk::fonts::bold); }
juce::Font chipFont()                       { return LexameterEditor::uiFont (12.0f, tvk::fonts::semiBold); }

// Chip titles in card order, indexed by the same card number as innerLeft.
const juce::String titles[] = { "AVERAGE LEVEL", "PEAKS", "NOISE FLOOR" };

// The line under each card's value, its pieces joined by dot; the narrow-card test expects the
// full line to be dropped once it no longer fits.
juce::String limitLine (int card)
{
    const juce::String lines[] = { "RMS" + dot + "ACX: " + minus + "23 to " + minus + "18 dB",
                                   "Loudest sample" + dot + "ACX: " + minus + "3 dB or lower",
                                   "Room tone" + dot + "ACX: " + minus + "60 dB or lower" };
    return lines[card];
}

// Paints the level cards in isolation and offers readers for segment pixels, text counts and the
// blank-card state.
class LevelCardsTest : public EditorPaintTest
{
protected:
    // Paints only the level cards onto a fresh canvas, discarding the previous one; the returned
    // reference and every reader below refer to this latest canvas.
    Canvas& paint (const View& view, const Advice& advice)
    {
        canvas = std::make_unique<Canvas> (950, 800);
        editor->paintLevelCards (canvas->g, view, advice);
        return *canvas;
    }

    // Takes the advice the editor would derive for the view, so badges and notes match the
    // measurement unless a test passes its own advice.
    Canvas& paint (const View& view)    { return paint (view, adviceFor (view)); }

    // Samples the middle of a segment: its horizontal centre and 6 px below barTop, halfway down
    // the 12 px bar; card 0, segment 0 reads pixel (42, 372).
    juce::Colour segmentColour (int card, int segment) const
    {
        return canvas->image.getPixelAt ((int) (segmentLeft (card, segment) + segmentWidth / 2.0f), (int) barTop + 6);
    }

    int countText (const juce::Font& font, const juce::String& text) const
    {
        return (int) findText (canvas->renderer, font, text).size();
    }

    // Counts every badge whatever its verdict, so zero means no card shows one at all.
    int countBadges() const
    {
        return countText (pillFont(), "PASS") + countText (pillFont(), "FAIL") + countText (pillFont(), "SEE BELOW");
    }

    // Each segment is judged by the value at its centre, minDb + (maxDb − minDb) · (i + 0.5) / 32,
    // so segment 0 sits half a segment above minDb and segment 31 half a segment below maxDb.
    void expectBarUnlit (int card, const LexameterEditor::LevelScale& scale)
    {
        for (int i = 0; i < 32; ++i)
        {
            const auto v = scale.minDb + (scale.maxDb - scale.minDb) * ((float) i + 0.5f) / 32.0f;
            EXPECT_EQ (segmentColour (card, i), (v >= scale.bandLowDb && v <= scale.bandHighDb) ? unlitInBand : unlitOutside)
                << "card " << card << " segment " << i;
        }
    }

    /** The cards show no value: three faint dashes, no badge, no unit, no true peak, every bar unlit. */
    void expectNoValues()
    {
        // One dash run per card, all in the faint text colour.
        EXPECT_EQ (textColours (canvas->renderer, valueFont(), "--.-"), std::vector<juce::Colour> (3, colours::textFaint));
        EXPECT_EQ (countBadges(), 0);
        EXPECT_EQ (countText (unitFont(), "dB"), 0);
        EXPECT_EQ (countText (smallFont(), "True peak"), 0);
        expectBarUnlit (0, LexameterEditor::averageLevelScale);
        expectBarUnlit (1, LexameterEditor::peakScale);
        expectBarUnlit (2, LexameterEditor::noiseFloorScale);
    }

    // Null until the first paint, so every reader must follow a paint call.
    std::unique_ptr<Canvas> canvas;
};

TEST_F (LevelCardsTest, NoResultShowsChipsDashesLimitsAndUnlitBarsWithoutBadges)
{
    // An empty View and Advice stand for no result yet.
    auto& c = paint (View {}, Advice {});

    for (int card = 0; card < 3; ++card)
    {
        const auto chip = textColours (c.renderer, chipFont(), titles[card]);
        ASSERT_EQ (chip.size(), 5u) << titles[card];   // four halo passes and the title itself
        // The last of the five draws is the title itself, in brightened teal.
        EXPECT_EQ (chip.back(), Lexameter::colours::teal.brighter (0.15f));
        EXPECT_EQ (textColours (c.renderer, smallFont(), limitLine (card)), std::vector<juce::Colour> { colours::textDim });
    }

    expectNoValues();

    // The band marks: 2 px high, 5 px to 3 px over the bar, from the band's low edge to its high edge.
    const LexameterEditor::LevelScale* scales[] = { &LexameterEditor::averageLevelScale, &LexameterEditor::peakScale,
                                                    &LexameterEditor::noiseFloorScale };
    // Band marks are recognised only by colour and matched to scales in draw order, so card 0's
    // mark has to come first, then card 1's, then card 2's.
    int marks = 0;

    for (const auto& op : c.renderer.ofKind (RecordingRenderer::Kind::rectangle))
    {
        // Green at alpha 178 is what marks a band; every other rectangle is skipped.
        if (op.colour != colours::green.withAlpha ((juce::uint8) 178))
            continue;

        const auto& s = *scales[marks];
        // Band edges map onto the inner width in proportion to the scale: an edge at minDb lands
        // on innerLeft, one at maxDb on innerLeft + 224.67.
        const auto left = innerLeft (marks) + innerWidth * (s.bandLowDb - s.minDb) / (s.maxDb - s.minDb);
        const auto right = innerLeft (marks) + innerWidth * (s.bandHighDb - s.minDb) / (s.maxDb - s.minDb);
        EXPECT_NEAR (op.bounds.getX(), left, 0.01f);
        EXPECT_NEAR (op.bounds.getRight(), right, 0.01f);
        // The mark's top is 5 px above the bar and its 2 px height ends it 3 px above.
        EXPECT_NEAR (op.bounds.getY(), barTop - 5.0f, 0.01f);
        EXPECT_NEAR (op.bounds.getHeight(), 2.0f, 0.01f);
        ++marks;
    }

    // Exactly one mark per card.
    EXPECT_EQ (marks, 3);
}

TEST_F (LevelCardsTest, TickLabelsMarkTheBandEdgesAndSitFlushWithTheBarEnds)
{
    auto& c = paint (View {}, Advice {});

    struct Tick { int card; juce::String label; juce::Colour colour; };
    // Labels in the full text colour mark band edges; the rest, including both ends of each bar,
    // are dim.
    const Tick ticks[] = {
        { 0, minus + "30", colours::textDim }, { 0, minus + "23", colours::text }, { 0, minus + "18", colours::text },
        { 0, minus + "12", colours::textDim }, { 1, minus + "6", colours::textDim }, { 1, minus + "3", colours::text },
        { 1, "0", colours::textDim }, { 2, minus + "80", colours::textDim }, { 2, minus + "60", colours::text },
        { 2, minus + "40", colours::textDim },
    };

    for (const auto& tick : ticks)
    {
        SCOPED_TRACE (tick.label);
        bool seen = false;

        for (const auto& drawn : findText (c.renderer, tickFont(), tick.label))
        {
            // Only draws whose origin lies within this card's inner box, with 1 px of slack on the
            // left, are checked, so a matching label elsewhere does not count.
            if (drawn.origin.x < innerLeft (tick.card) - 1.0f || drawn.origin.x > innerLeft (tick.card) + innerWidth)
                continue;

            seen = true;
            EXPECT_EQ (drawn.colour, tick.colour);
        }

        // Each label must appear on its own card at least once.
        EXPECT_TRUE (seen);
    }

    // The first label of each bar starts at its left end, the last ends at its right end.
    const auto first = findText (c.renderer, tickFont(), minus + "30");
    // The first label of the level bar appears only once in the whole painting.
    ASSERT_EQ (first.size(), 1u);
    EXPECT_NEAR (first[0].origin.x, innerLeft (0), 1.0f);

    const auto last = findText (c.renderer, tickFont(), minus + "40");
    ASSERT_EQ (last.size(), 1u);
    // The last label is right-aligned: its origin plus its measured width meets the noise card's
    // inner right edge within 1.5 px.
    const auto width = LexameterEditor::getTextWidth (tickFont(), minus + "40");
    EXPECT_NEAR (last[0].origin.x + width, innerLeft (2) + innerWidth, 1.5f);
}

TEST_F (LevelCardsTest, SegmentsLightUpToTheValueInTheColourOfTheirPlace)
{
    // An inclusive range of segments and the colour each of them must show.
    struct Run { int first, last; juce::Colour colour; };
    struct Case
    {
        const char* name;
        int card;
        float value;
        std::vector<Run> runs;
    };

    // A segment lights once the value reaches its centre: peaks at −11.8125 light segment 0 alone,
    // while −11.82 lights none. Lit colours depend on where a segment sits, not on the value, so
    // level −12.0 lights all 32 and segments 21 to 31 show red.
    const Case cases[] = {
        { "level -20.0", 0, -20.0f, { { 0, 11, darkGreen }, { 12, 17, colours::green }, { 18, 20, unlitInBand }, { 21, 31, unlitOutside } } },
        { "level -12.0 lights all", 0, -12.0f, { { 0, 11, darkGreen }, { 12, 20, colours::green }, { 21, 31, colours::red } } },
        { "peaks +0.5", 1, 0.5f, { { 0, 23, colours::green }, { 24, 31, colours::red } } },
        { "peaks at the first centre", 1, -11.8125f, { { 0, 0, colours::green }, { 1, 23, unlitInBand }, { 24, 31, unlitOutside } } },
        { "peaks just below the first centre", 1, -11.82f, { { 0, 23, unlitInBand }, { 24, 31, unlitOutside } } },
        { "noise -65.0", 2, -65.0f, { { 0, 11, colours::green }, { 12, 15, unlitInBand }, { 16, 31, unlitOutside } } },
        { "noise -100.0 lights none", 2, -100.0f, { { 0, 15, unlitInBand }, { 16, 31, unlitOutside } } },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        auto view = makeResultView();
        // The case value goes into the one measurement field its card shows.
        auto& m = view.current.measurement;
        (testCase.card == 0 ? m.rms : testCase.card == 1 ? m.peak : m.noise) = testCase.value;
        // The advice is rebuilt from this view, so the badges follow the new value.
        paint (view);

        for (const auto& run : testCase.runs)
            for (int i = run.first; i <= run.last; ++i)
                EXPECT_EQ (segmentColour (testCase.card, i), run.colour) << "segment " << i;
    }
}

TEST_F (LevelCardsTest, SilentFileShowsNoValuesNoBadgesAndUnlitBars)
{
    // Every reading at −100 in files mode makes a silent file, which must look like no result.
    auto view = makeResultView (Measurement::exported, -100.0f);
    view.current.measurement.peak = -100.0f;
    view.current.measurement.noise = -100.0f;
    view.filesMode = true;
    paint (view);

    expectNoValues();
}

TEST_F (LevelCardsTest, GatedNoiseSaysSeeBelowAndLeavesTheOtherCardsAlone)
{
    auto view = makeResultView();
    // Gating the noise makes the card show SILENT with an amber badge instead of the −100 number.
    view.current.measurement.noiseGated = true;
    view.current.measurement.noise = -100.0f;
    auto& c = paint (view);

    EXPECT_EQ (textColours (c.renderer, pillFont(), "SEE BELOW"), std::vector<juce::Colour> { juce::Colour (0xff221703) });
    EXPECT_EQ (textColours (c.renderer, valueFont (26.0f), "SILENT"), std::vector<juce::Colour> { colours::textFaint });
    EXPECT_EQ (textColours (c.renderer, smallFont(), "Pauses are silent"), std::vector<juce::Colour> { colours::amber });
    expectBarUnlit (2, LexameterEditor::noiseFloorScale);

    // The badge: an amber pill 30 px high at the right of the noise card's header.
    bool pill = false;
    // Looks for the amber path 30 px high, then checks that it ends at the noise card's inner
    // right edge and starts at y 269.
    for (const auto& op : c.renderer.paths())
        if (op.colour == colours::amber && std::abs (op.bounds.getHeight() - 30.0f) < 0.01f)
            pill = std::abs (op.bounds.getRight() - (innerLeft (2) + innerWidth)) < 0.01f
                && std::abs (op.bounds.getY() - 269.0f) < 0.01f;
    EXPECT_TRUE (pill);

    // Level and peaks keep their values, units and passing badges.
    EXPECT_EQ (countText (valueFont(), minus + "20.0"), 1);
    EXPECT_EQ (countText (valueFont(), minus + "6.0"), 1);
    EXPECT_EQ (countText (unitFont(), "dB"), 2);
    EXPECT_EQ (countText (pillFont(), "PASS"), 2);
    // No card falls back to dashes.
    EXPECT_EQ (countText (valueFont(), "--.-"), 0);
}

TEST_F (LevelCardsTest, NoiseOfMinus100WithSoundIsShownWithItsBadgeAndAnUnlitBar)
{
    // Unlike the silent file, a −100 noise floor next to real level and peaks is a measured value:
    // it shows its number, unit and passing badge, though its bar stays dark.
    auto view = makeResultView();
    view.current.measurement.noise = -100.0f;
    auto& c = paint (view);

    EXPECT_EQ (textColours (c.renderer, valueFont(), minus + "100.0"), std::vector<juce::Colour> { colours::text });
    EXPECT_EQ (countText (unitFont(), "dB"), 3);
    EXPECT_EQ (countText (pillFont(), "PASS"), 3);
    expectBarUnlit (2, LexameterEditor::noiseFloorScale);
}

TEST_F (LevelCardsTest, AFailingValueGlowsRedOnlyOnceThePassHasFinished)
{
    // Glow passes behind a failing value use red at alpha 46 of 255.
    const auto glowRed = colours::red.withAlpha ((juce::uint8) 46);

    // The same failing level is painted once finished and once while the pass is still running.
    for (const bool live : { false, true })
    {
        SCOPED_TRACE (live ? "live" : "finished");
        // A level of −25 lies below the card's −23 to −18 limit, so it fails.
        auto view = makeResultView (Measurement::exported, -25.0f);
        view.live = live;
        auto& c = paint (view);

        const auto drawn = textColours (c.renderer, valueFont(), minus + "25.0");
        // Finished: four glow passes, then the value itself; live: the plain value with no glow.
        const auto expected = live ? std::vector<juce::Colour> { colours::text }
                                   : std::vector<juce::Colour> { glowRed, glowRed, glowRed, glowRed, juce::Colour (0xffffd9d9) };
        EXPECT_EQ (drawn, expected);

        // The badge at 0.55 opacity while the pass runs: fill and text alike.
        const auto opacity = live ? 0.55f : 1.0f;
        EXPECT_EQ (textColours (c.renderer, pillFont(), "FAIL"),
                   std::vector<juce::Colour> { juce::Colour (0xff1d0f0f).withMultipliedAlpha (opacity) });
        // The only red path is the FAIL pill, dimmed by the same factor as its text.
        EXPECT_EQ (c.renderer.countPaths (colours::red.withMultipliedAlpha (opacity)), 1);

        // Lit segments of the passing peaks bar: alpha 0.75 and a fainter glow while live.
        const juce::Rectangle<float> segment (segmentLeft (1, 0), barTop, segmentWidth, 12.0f);
        // Segment 0 of the passing peaks bar; its fill path must match this box within 0.05 px.
        const auto segmentPaths = pathsAt (c.renderer, segment, 0.05f);
        ASSERT_EQ (segmentPaths.size(), 1u);
        // Alpha 191 of 255 is the 0.75 the fill uses while live.
        EXPECT_EQ (segmentPaths[0].colour, live ? colours::green.withAlpha ((juce::uint8) 191) : colours::green);

        // The glow is the segment's box grown by 1.5 px on each side.
        const auto glows = pathsAt (c.renderer, segment.expanded (1.5f), 0.05f);
        ASSERT_EQ (glows.size(), 1u);
        EXPECT_EQ (glows[0].colour, colours::green.withAlpha (live ? 0.12f : 0.22f));
    }
}

TEST_F (LevelCardsTest, LitSegmentsBelowTheBandHaveNoGlow)
{
    // Level −20 lights segments 0 to 17 (see the run table above): 0 to 11 lie below the band and
    // 12 onwards inside it.
    auto view = makeResultView (Measurement::exported, -20.0f);
    auto& c = paint (view);

    const juce::Rectangle<float> belowBand (segmentLeft (0, 0), barTop, segmentWidth, 12.0f);
    // Below the band a lit segment draws only its fill, with no glow box around it.
    EXPECT_EQ (pathsAt (c.renderer, belowBand.expanded (1.5f)).size(), 0u);
    EXPECT_EQ (pathsAt (c.renderer, belowBand).size(), 1u);

    const juce::Rectangle<float> inBand (segmentLeft (0, 12), barTop, segmentWidth, 12.0f);
    EXPECT_EQ (pathsAt (c.renderer, inBand.expanded (1.5f)).size(), 1u);
}

TEST_F (LevelCardsTest, TruePeakNoteTurnsAmberExactlyWhenTheAdviceSaysPeaksPassOnlyJust)
{
    auto view = makeResultView();
    // These numbers make the advice mark peaks as passing only just, which the asserts confirm
    // before any colour is checked.
    view.current.measurement.peak = -3.2f;
    view.current.measurement.truePeak = -2.9f;
    auto advice = adviceFor (view);
    ASSERT_TRUE (advice.checks[Advice::peaksPassOnlyJust]);
    ASSERT_TRUE (advice.checks[Advice::peakPasses]);

    const auto note = "True peak " + minus + "2.9 dB";
    paint (view, advice);
    EXPECT_EQ (textColours (canvas->renderer, smallFont(), note), std::vector<juce::Colour> { colours::amber });
    EXPECT_EQ (countText (pillFont(), "PASS"), 3);

    // Clearing only that flag, with the same numbers, turns the note dim: its colour follows the
    // advice, not the values.
    advice.checks[Advice::peaksPassOnlyJust] = false;
    paint (view, advice);
    EXPECT_EQ (textColours (canvas->renderer, smallFont(), note), std::vector<juce::Colour> { colours::textDim });
}

TEST_F (LevelCardsTest, NarrowCardsShortenTheLimitLineButNotTheValue)
{
    editor->levelCardsArea = { 24, 258, 465, 148 };   // 115 px inside each card
    paint (makeResultView());

    // The full limit line is dropped; each of the three cards draws the ellipsis, and the level
    // card's first word still appears once.
    EXPECT_EQ (countText (smallFont(), limitLine (0)), 0);
    EXPECT_EQ (countText (smallFont(), "RMS"), 1);
    EXPECT_EQ (countText (smallFont(), "..."), 3);
    // Values and units keep their full text.
    EXPECT_EQ (countText (valueFont(), minus + "20.0"), 1);
    EXPECT_EQ (countText (unitFont(), "dB"), 3);
}

TEST_F (LevelCardsTest, ValuesThatAreNotNumbersReadAsNotMeasured)
{
    struct Case
    {
        const char* name;
        // Pointer to the Measurement field the case overwrites.
        float Measurement::* field;
        float value;
        int dashes;         // cards reading "--.-"
        int badges;
    };

    // A non-finite level blanks all three cards and every badge; a non-finite peak or noise blanks
    // only its own card; a NaN true peak keeps every value and badge but drops the true peak note.
    const Case cases[] = {
        { "rms NaN", &Measurement::rms, nan, 3, 0 },
        { "rms +inf", &Measurement::rms, inf, 3, 0 },
        { "rms -inf", &Measurement::rms, -inf, 3, 0 },
        { "peak NaN", &Measurement::peak, nan, 1, 2 },
        { "peak +inf", &Measurement::peak, inf, 1, 2 },
        { "noise NaN", &Measurement::noise, nan, 1, 2 },
        { "noise -inf", &Measurement::noise, -inf, 1, 2 },
        { "true peak NaN", &Measurement::truePeak, nan, 0, 3 },
    };

    // Every shape except glyphs must stay within the card area grown by 2 px.
    const auto area = editor->levelCardsArea.toFloat().expanded (2.0f);

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        auto view = makeResultView();
        view.current.measurement.*testCase.field = testCase.value;
        auto& c = paint (view);

        EXPECT_EQ (countText (valueFont(), "--.-"), testCase.dashes);
        EXPECT_EQ (countBadges(), testCase.badges);
        // Each card still showing a value draws one dB unit.
        EXPECT_EQ (countText (unitFont(), "dB"), 3 - testCase.dashes);
        // The true peak note appears once, except when every card is blank or the true peak itself
        // is the non-finite field.
        EXPECT_EQ (countText (smallFont(), "True peak"), testCase.dashes == 3 || testCase.field == &Measurement::truePeak ? 0 : 1);

        if (testCase.field == &Measurement::rms)
            expectBarUnlit (0, LexameterEditor::averageLevelScale);
        if (testCase.field == &Measurement::peak)
            expectBarUnlit (1, LexameterEditor::peakScale);

        expectSaneGeometry (c.renderer);
        for (const auto& op : c.renderer.operations)
        {
            if (op.kind != RecordingRenderer::Kind::glyph)
            {
                EXPECT_TRUE (area.contains (op.bounds)) << op.bounds.toString();
            }
        }
    }
}

TEST_F (LevelCardsTest, AnyAreaSizeDrawsWithoutNegativeSizes)
{
    // Empty, 1 px, narrow, flat, 400000 px wide and 3000 px tall areas.
    const juce::Rectangle<int> areas[] = { { 24, 258, 0, 0 }, { 24, 258, 1, 1 }, { 24, 258, 30, 148 },
                                           { 24, 258, 120, 148 }, { 24, 258, 794, 0 }, { 24, 258, 794, 40 },
                                           { 0, 0, 400000, 148 }, { 24, 258, 794, 3000 } };
    // Every colour a segment fill can take, lit or unlit.
    const juce::Colour segmentColours[] = { unlitInBand, unlitOutside, colours::green, colours::red, darkGreen };

    for (const auto& area : areas)
    {
        SCOPED_TRACE (area.toString().toStdString());
        editor->levelCardsArea = area;
        auto view = makeResultView (Measurement::exported, -19.0f);
        view.current.measurement.peak = -1.0f;
        auto& c = paint (view);

        expectSaneGeometry (c.renderer);

        // No segment reaches left of the first card's inner box, as one of negative width would.
        for (const auto& op : c.renderer.paths())
        {
            for (auto colour : segmentColours)
            {
                // Segments are told from other paths by their colour and a height of at most 12
                // px.
                if (op.colour == colour && op.bounds.getHeight() <= 12.01f)
                {
                    // area.x + 16 is the first card's inner left edge; nothing drawn as a segment
                    // may start left of it.
                    EXPECT_GE (op.bounds.getX(), (float) area.getX() + 16.0f - 0.01f) << op.bounds.toString();
                }
            }
        }
    }
}

} // namespace
