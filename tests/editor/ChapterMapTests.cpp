/*
 * Tests the editor's chapter map by painting it through MapCanvas, which records every drawing
 * operation and also leaves real pixels, then checks either pixels or recorded glyph runs, paths,
 * rectangles and image fills. The fixture gives each test a fresh 902 × 118 map. Most tests hand
 * it a result with setResult (result, measuring seconds, exporting) and then paint, because
 * painting is what builds the cached background and level images that later checks read. Cases are
 * table-driven, each under a SCOPED_TRACE, and repaints are counted through a cached component
 * image installed on the map.
 */
#include "ChapterMapTestSupport.h"

#include "QnkColours.h"
#include "TextFormat.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{

using namespace Lexameter::test;
using ChapterMap = LexameterEditor::ChapterMap;
using Kind = RecordingRenderer::Kind;
using Weight = tvk::fonts::Weight;
using Lexameter::History;
using Lexameter::Measurement;
using Lexameter::PassResult;
using tvk::fonts::uiFont;

// Feeds damaged values into the map; the tests expect them to be clamped to an edge or drawn as if
// not measured.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// 902 × 118 gives a plot of 874 × 72 px: one dB per pixel row, so levels land on whole rows.
constexpr int mapWidth = 902, mapHeight = 118;

// Expected labels take their minus sign from the same function the map's text uses, so the glyph
// numbers match; an ASCII hyphen would give other glyphs and findText would miss the text.
juce::String minus()   { return Lexameter::minusSign(); }

/** Counts whole-component repaints: a repaint of a visible component reaches its cached image. */
struct RepaintCounter : juce::CachedComponentImage
{
    // Draws nothing: only the invalidation counts matter here.
    void paint (juce::Graphics&) override {}
    // A whole-component invalidation and a partial one both count as one repaint, so the tests
    // need not care which kind setResult asks for.
    bool invalidateAll() override               { ++repaints; return false; }
    bool invalidate (const juce::Rectangle<int>&) override { ++repaints; return false; }
    void releaseResources() override {}

    // Tests zero this after installing the counter, so only the repaints caused by setResult are
    // counted.
    int repaints = 0;
};

// Compares size first, then every pixel; DamagedValuesDrawAsNotMeasured relies on it to prove that
// two renders are identical.
bool sameImages (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// True when every pixel has alpha 0; an image with no pixels also counts as transparent.
bool isTransparent (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

/** How much redder than green and blue a pixel is (negative when not red). */
int redness (juce::Colour c)    { return (int) c.getRed() - std::max ((int) c.getGreen(), (int) c.getBlue()); }

// Members are initialised in declaration order, so the GUI initialiser exists before makeMap runs
// and is destroyed after the map is.
class ChapterMapTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<ChapterMap> map = makeMap();

    // Tests that need a map with no cached images and no earlier result or flags replace map with
    // a new one from here.
    static std::unique_ptr<ChapterMap> makeMap (int width = mapWidth, int height = mapHeight)
    {
        auto m = std::make_unique<ChapterMap>();
        m->setSize (width, height);
        return m;
    }

    /** A 200 s chapter at −20 dB with peaks at −6 dB, 1000 bins of 0.2 s. */
    static PassResult chapter (std::vector<float> events = {}, float eventDb = -1.0f)
    {
        // 1000 bins × 0.2 s is 200 s, the same as the measurement length, so the span is 200 s and
        // 100 s lands at x 451. Event times are in seconds, and all events share eventDb as their
        // peak.
        return makeResult (makeHistory (1000, 0.2, -20.0f, -6.0f, std::move (events), eventDb),
                           Measurement::exported, 200.0f);
    }

    // Painting also makes the map build its plot and cached images, so tests call it before
    // reading plot, backgroundImage or levelImage, even when they ignore the canvas.
    std::unique_ptr<MapCanvas> paint (float scale = 1.0f)  { return std::make_unique<MapCanvas> (*map, scale); }

    // True when the text appears somewhere in the recording as one run of glyphs in that font.
    static bool drew (const MapCanvas& canvas, const juce::Font& font, const juce::String& text)
    {
        return findText (canvas.renderer, font, text).has_value();
    }

    /** The level image's own drawing, recorded. */
    std::unique_ptr<Canvas> recordLevel()
    {
        // Paints first so the plot and level image exist, then records drawLevel alone on a
        // separate canvas of map size, without the background or header operations.
        paint();
        auto canvas = std::make_unique<Canvas> (mapWidth, mapHeight);
        map->drawLevel (canvas->g);
        return canvas;
    }
};

//==============================================================================
TEST_F (ChapterMapTest, PlotAreaFollowsTheSizeAndIsEmptyBelowItsMargins)
{
    // The expected plot is inset 14 px at left and right and leaves 24 px above and 22 px below.
    // For 902 × 118 that gives 874 × 72; 27 × 45 clamps to 0 × 0, and 10 × 200 gives 0 wide and
    // 154 high.
    struct Case { int width, height; juce::Rectangle<float> plot; };
    const Case cases[] = {
        { 902, 118, { 14, 24, 874, 72 } },
        { 902, 120, { 14, 24, 874, 74 } },
        { 28, 46, { 14, 24, 0, 0 } },
        { 27, 45, { 14, 24, 0, 0 } },
        { 29, 47, { 14, 24, 1, 1 } },
        { 0, 0, { 14, 24, 0, 0 } },
        { 10, 200, { 14, 24, 0, 154 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        map->setSize (c.width, c.height);
        paint();
        EXPECT_EQ (map->plot, c.plot);
        // Even a 0 × 0 map must leave a background image of at least 1 × 1.
        EXPECT_GE (map->backgroundImage.getWidth(), 1);
        EXPECT_GE (map->backgroundImage.getHeight(), 1);
    }
}

// With the 72 px plot, one dB is one row: y = 24 − dB, so −3 dB gives 27. Values above 0 clamp to
// the top and values below −72 to the bottom; NaN goes to the bottom and +∞ to the top.
TEST_F (ChapterMapTest, LevelsMapLinearlyFromTheTopAtZeroToTheBottomAtMinus72)
{
    paint();
    struct Case { float db, y; };
    const Case cases[] = { { 0.0f, 24.0f }, { -3.0f, 27.0f }, { -36.0f, 60.0f }, { -72.0f, 96.0f },
                           { 6.0f, 24.0f }, { -100.0f, 96.0f }, { nan, 96.0f }, { inf, 24.0f }, { -inf, 96.0f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (map->dbToY (c.db), c.y) << c.db;
}

// x = 14 + 874 × seconds / span, so 100 of 200 s gives 14 + 437 = 451. Times are clamped to the
// plot and NaN goes to the left edge. A zero span acts as 0.001 s here: 0.0005 s gives the middle
// (451) and 1 s clamps to 888.
TEST_F (ChapterMapTest, TimesMapAcrossThePlotClampedToItsEdges)
{
    paint();
    struct Case { float seconds; double span; float x; };
    const Case cases[] = { { 0.0f, 200.0, 14.0f }, { 100.0f, 200.0, 451.0f }, { 200.0f, 200.0, 888.0f },
                           { 500.0f, 200.0, 888.0f }, { -5.0f, 200.0, 14.0f }, { nan, 200.0, 14.0f },
                           { inf, 200.0, 888.0f }, { 1.0f, 0.0, 888.0f }, { 0.0005f, 0.0, 451.0f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (map->secondsToX (c.seconds, c.span), c.x) << c.seconds << " of " << c.span;
}

TEST_F (ChapterMapTest, SpanIsTheLongestOfMeasurementAndBinsAndNeverZero)
{
    struct Case { const char* name; float seconds; int bins; double binSeconds; bool withHistory; double span; };
    const Case cases[] = {
        { "nothing", 0.0f, 0, 0.1, false, 0.001 },
        { "measurement longer", 120.0f, 1000, 0.1, true, 120.0 },
        { "bins longer", 99.95f, 1000, 0.1, true, 100.0 },
        { "NaN length", nan, 10, 1.0, true, 10.0 },
        { "infinite length", inf, 10, 1.0, true, 10.0 },
        { "infinite bins", 7.0f, 10, std::numeric_limits<double>::infinity(), true, 7.0 },
        { "damaged bin count", 0.0f, 5000, 1.0, true, 1024.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The history is built with no bins and numBins is set afterwards, so the bin arrays hold
        // nothing meaningful; only the span is checked.
        auto result = makeResult (c.withHistory ? makeHistory (0, c.binSeconds, -20, -6) : nullptr,
                                  Measurement::exported, c.seconds);
        if (result.history != nullptr)
            result.history->numBins = c.bins;
        map->setResult (result, -1.0f, false);
        EXPECT_NEAR (map->getSpanSeconds(), c.span, 1e-4);
    }
}

//==============================================================================
TEST_F (ChapterMapTest, BackgroundHoldsTheBandAndDashedLinesOnTheirRows)
{
    // Rows follow y = 24 − dB: −3 dB is row 27, −18 dB row 42 and −60 dB row 84.
    const auto canvas = paint();
    const auto& image = canvas->image;
    const auto at = [&] (int x, int y) { return image.getPixelAt (x, y); };

    // Dashes are 3 px on, 4 px off, starting at the plot's left edge, one row high.
    EXPECT_GT (redness (at (15, 27)), 40);                             // −3 dB, red
    // The first dash starts at x 14 and covers 14–16, so x 15 is inside it and x 19 falls in the
    // following 4 px gap.
    EXPECT_LT (redness (at (19, 27)), 5);
    EXPECT_LT (redness (at (15, 28)), 5);
    // 700 px is 100 whole periods of 7 px, so these pixels keep the same phase of dash and gap far
    // along the line.
    EXPECT_GT (at (15 + 7 * 100, 27).getRed(), at (19 + 7 * 100, 27).getRed());
    EXPECT_GT (at (15, 84).getRed(), at (15, 85).getRed() + 30);       // −60 dB, amber
    EXPECT_GT (at (15, 42).getGreen(), at (15, 41).getGreen() + 30);   // −18 dB, green

    // The ACX band between −18 and −23 dB is faintly green; above it the well is not.
    EXPECT_GT (at (500, 45).getGreen(), at (500, 38).getGreen());
    // Rows 70 and 80 lie below the band and on no line, so they hold the same well colour.
    EXPECT_EQ (at (500, 70), at (500, 80));

    // Nothing left of the plot's first dash, nor beyond its right edge.
    EXPECT_LT (redness (at (12, 27)), 5);
    EXPECT_LT (redness (at (889, 27)), 5);
}

TEST_F (ChapterMapTest, LevelAreaAndLineSitAtTheBinLevel)
{
    const auto empty = paint();
    map->setResult (chapter(), -1.0f, false);
    const auto drawn = paint();
    const auto at = [&] (int x, int y) { return drawn->image.getPixelAt (x, y); };
    // The map painted before any result, kept to show what each pixel was without a level.
    const auto before = [&] (int x, int y) { return empty->image.getPixelAt (x, y); };

    // −20 dB lies on row 44; the line is 1.2 px thick, the area lies under it.
    for (int row : { 43, 44 })
    {
        EXPECT_GT (at (300, row).getGreen(), 140) << row;
        EXPECT_GT (at (300, row).getBlue(), 130) << row;
    }
    EXPECT_GT (at (300, 70).getGreen(), before (300, 70).getGreen() + 5);
    // Row 36 is −12 dB, between the peak line at row 30 and the level line at row 44, so nothing
    // drawn reaches it.
    EXPECT_EQ (at (300, 36), before (300, 36));                         // between the two lines
    EXPECT_GT (at (300, 30).getGreen(), before (300, 30).getGreen());   // the faint peak line at −6 dB
    // Painting with a result must have built the level image.
    ASSERT_FALSE (map->levelImage.isNull());
}

TEST_F (ChapterMapTest, SingleBinIsAnInvisibleSliverAndItsLinesDrawNothing)
{
    // One 0.1 s bin in a 10 s pass puts the bin's centre at 0.05 s, 0.5 % of the span.
    map->setResult (makeResult (makeHistory (1, 0.1, -20.0f, -6.0f), Measurement::playback, 10.0f), -1.0f, false);
    const auto canvas = recordLevel();

    ASSERT_FALSE (map->levelImage.isNull());
    EXPECT_TRUE (isTransparent (map->levelImage));

    // The area is a zero-width closed path from the bin's centre down to the bottom edge.
    const auto x = map->binToX (0);
    // 14 + 0.005 × 874 ≈ 18.37.
    EXPECT_FLOAT_EQ (x, 14.0f + 0.005f * 874.0f);
    int areas = 0;
    for (const auto& op : canvas->renderer.paths())
    {
        if (op.gradient)
        {
            ++areas;
            EXPECT_FLOAT_EQ (op.bounds.getX(), x);
            EXPECT_FLOAT_EQ (op.bounds.getWidth(), 0.0f);
            EXPECT_FLOAT_EQ (op.bounds.getY(), 44.0f);
            EXPECT_FLOAT_EQ (op.bounds.getBottom(), 96.0f);
        }
        else
        {
            EXPECT_TRUE (op.bounds.isEmpty()) << "a stroke of one point draws nothing";
        }
    }
    // The area path is recognised as the only operation with a gradient fill; anything else
    // recorded must have empty bounds.
    EXPECT_LE (areas, 1);
}

TEST_F (ChapterMapTest, EventsAtTheEdgesAndAboveFullScaleStayOnThePlot)
{
    // At 0 s and +6 dBFS, beyond the span at −1 dBFS, in the middle at −1 dBFS.
    auto result = chapter ({ 0.0f, 100.0f, 500.0f }, -1.0f);
    // A linear peak of 2.0 is about +6 dBFS, above full scale, so its dot must clamp to the plot's
    // top row.
    result.history->eventPeak[0] = 2.0f;
    map->setResult (result, -1.0f, false);
    const auto canvas = recordLevel();

    // Red paths are the event dots and red rectangles the bars under them.
    const auto red = qnk::colours::red;
    std::vector<juce::Rectangle<float>> dots, bars;
    for (const auto& op : canvas->renderer.operations)
    {
        if (op.colour == red && op.kind == Kind::path)
            dots.push_back (op.bounds);
        if (op.colour == red && op.kind == Kind::rectangle)
            bars.push_back (op.bounds);
    }

    // −1 dBFS lies one row below the top: y 25.
    const auto y1 = 24.0f + 1.0f;       // −1 dBFS
    // 5 × 5 dots centred on each event's point: the 0 s event at (14, 24), the 100 s event at
    // (451, 25) and the 500 s event clamped to (888, 25).
    const juce::Rectangle<float> expectedDots[] = { { 11.5f, 21.5f, 5, 5 }, { 448.5f, y1 - 2.5f, 5, 5 }, { 885.5f, y1 - 2.5f, 5, 5 } };
    // 2 px bars starting 1 px left of each event. The +6 dBFS bar runs from row 24 and the −1 dBFS
    // bars from row 25, all ending at row 27, the −3 dB line, hence heights 3 and 2.
    const juce::Rectangle<float> expectedBars[] = { { 13, 24, 2, 3 }, { 450, y1, 2, 2 }, { 887, y1, 2, 2 } };
    ASSERT_EQ (dots.size(), 3u);
    ASSERT_GE (bars.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (dots[i].getCentre().getDistanceFrom (expectedDots[i].getCentre()) < 0.01f) << i;
        EXPECT_NEAR (dots[i].getWidth(), 5.0f, 0.01f);
    }

    // The bars are filled as rectangles; the software renderer splits none of these.
    for (const auto& expected : expectedBars)
    {
        bool found = false;
        for (const auto& bar : bars)
            found = found || (std::abs (bar.getX() - expected.getX()) < 0.01f && std::abs (bar.getY() - expected.getY()) < 0.01f
                               && std::abs (bar.getHeight() - expected.getHeight()) < 0.01f);
        EXPECT_TRUE (found) << expected.toString();
    }

    // And in pixels: the top-left dot is red on the plot's corner.
    EXPECT_GT (redness (map->levelImage.getPixelAt (14, 24)), 100);
    // (887, 25) lies inside the right-hand bar of the event clamped to the plot's edge.
    EXPECT_GT (redness (map->levelImage.getPixelAt (887, 25)), 100);
}

TEST_F (ChapterMapTest, RoomToneShadesOnlyExportsWithMeasuredEnds)
{
    // Shading is found by its colour, textDim at alpha 0.14, and is compared by x, width and
    // height.
    struct Case { const char* name; int kind; float head, tail; std::vector<juce::Rectangle<float>> shaded; };
    const Case cases[] = {
        { "both ends", Measurement::exported, 20.0f, 50.0f, { { 14, 24, 87.4f, 72 }, { 669.5f, 24, 218.5f, 72 } } },
        { "none measured", Measurement::exported, -1.0f, 0.0f, {} },
        { "head longer than the span", Measurement::exported, 300.0f, -1.0f, { { 14, 24, 874, 72 } } },
        { "playback", Measurement::playback, 20.0f, 50.0f, {} },
        { "damaged", Measurement::exported, nan, inf, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto result = chapter();
        result.measurement.kind = c.kind;
        result.measurement.head = c.head;
        result.measurement.tail = c.tail;
        map->setResult (result, -1.0f, false);
        const auto canvas = recordLevel();

        std::vector<juce::Rectangle<float>> shaded;
        for (const auto& op : canvas->renderer.operations)
            if (op.kind == Kind::rectangle && op.colour == qnk::colours::textDim.withAlpha (0.14f))
                shaded.push_back (op.bounds);

        ASSERT_EQ (shaded.size(), c.shaded.size());
        for (size_t i = 0; i < shaded.size(); ++i)
        {
            EXPECT_NEAR (shaded[i].getX(), c.shaded[i].getX(), 0.01f);
            EXPECT_NEAR (shaded[i].getWidth(), c.shaded[i].getWidth(), 0.01f);
            EXPECT_NEAR (shaded[i].getHeight(), c.shaded[i].getHeight(), 0.01f);
        }
    }
}

//==============================================================================
TEST_F (ChapterMapTest, EmptyStatesSayWhenTheMapWillDraw)
{
    const auto font12 = uiFont (12.0f);
    struct Case { const char* name; bool files, dropHint; float measuring; std::function<PassResult()> result;
                  juce::String title, status, empty; };
    const Case cases[] = {
        { "nothing measured", false, false, -1.0f, [] { return PassResult(); },
          "Level across the chapter", {}, "The chapter's level draws here when an export (or playback) finishes." },
        { "a pass below −99 dB", false, false, -1.0f, [] { return makeResult (makeHistory (10, 0.1, -20, -6), 1, 1.0f, -99.0f); },
          "Level across the chapter", {}, "The chapter's level draws here when an export (or playback) finishes." },
        { "history without bins", false, false, -1.0f, [] { return makeResult (makeHistory (0, 0.1, -20, -6)); },
          "Level across the chapter", {}, "The chapter's level draws here when an export (or playback) finishes." },
        { "file not checked yet", true, false, -1.0f, [] { return PassResult(); },
          "Level across the file", {}, "The file's level draws here once it's checked." },
        { "measuring", false, false, 12.7f, [] { return PassResult(); },
          "Level across the chapter", "Measuring playback  0:12", "The map draws when it finishes." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new map for each case, so filesMode, showDropHint and cached images from the last case
        // do not carry over.
        map = makeMap();
        map->filesMode = c.files;
        map->showDropHint = c.dropHint;
        map->setResult (c.result(), c.measuring, false);
        const auto canvas = paint();

        EXPECT_TRUE (map->levelImage.isNull());
        EXPECT_TRUE (drew (*canvas, uiFont (11.5f, Weight::medium), c.title));
        if (c.status.isNotEmpty())
        {
            EXPECT_TRUE (drew (*canvas, uiFont (11.5f, Weight::medium), c.status));
        }
        // Only a running export adds this sentence to the header.
        EXPECT_FALSE (drew (*canvas, uiFont (11.5f, Weight::medium), "this map is the last one"));
        EXPECT_TRUE (drew (*canvas, font12, c.empty));
        EXPECT_FALSE (drew (*canvas, uiFont (10.0f, Weight::semiBold), "ACX level"));
        // Exactly one image fill: the background, with no level image drawn over it.
        EXPECT_EQ (canvas->renderer.ofKind (Kind::imageFill).size(), 1u) << "the background only";
    }
}

TEST_F (ChapterMapTest, DropHintReplacesTheEmptyText)
{
    map->filesMode = true;
    map->showDropHint = true;
    const auto canvas = paint();

    const auto big = findText (canvas->renderer, uiFont (22.0f, Weight::bold), "Drop your chapters here");
    const auto small = findText (canvas->renderer, uiFont (13.5f), "WAV or MP3: one chapter, several, or a whole folder");
    ASSERT_TRUE (big.has_value());
    ASSERT_TRUE (small.has_value());
    // The larger headline sits above the smaller line, as its baseline y is smaller.
    EXPECT_LT (big->y, small->y);
    EXPECT_FALSE (drew (*canvas, uiFont (12.0f), "The file's level draws here once it's checked."));
}

TEST_F (ChapterMapTest, AHeldLevelImageIsNotDrawnWhileNoLevelIsShown)
{
    map->setResult (chapter(), -1.0f, false);
    paint();
    const auto held = map->levelImage;
    ASSERT_FALSE (held.isNull());

    // Changing the measurement directly skips setResult, so the cached level image is not
    // discarded even though −99 dB now hides the level.
    map->measurement.rms = -99.0f;
    const auto canvas = paint();
    EXPECT_EQ (canvas->renderer.ofKind (Kind::imageFill).size(), 1u);
    EXPECT_EQ (map->levelImage, held) << "kept, not released";
}

TEST_F (ChapterMapTest, HeaderCountsAllPeakEventsAndTheStatusOfARunningPass)
{
    const auto header = uiFont (11.5f, Weight::medium);
    struct Case { const char* name; int kind; int total; float measuring; bool exporting; juce::String title, status; };
    // Kind 2 titles the chapter and kind 1 what was played. The peak count in the header comes
    // from eventsTotal, so 70 events still read "70 peaks".
    const Case cases[] = {
        { "no peaks", 2, 0, -1.0f, false, "Level across the chapter", "No peaks over " + minus() + "3 dB" },
        { "one peak", 2, 1, -1.0f, false, "Level across the chapter", "1 peak over " + minus() + "3 dB" },
        { "seventy peaks", 1, 70, -1.0f, false, "Level across what you played", "70 peaks over " + minus() + "3 dB" },
        { "measuring an export", 2, 3, 75.2f, true, "Level across the chapter",
          "Measuring an export  1:15  " + juce::String (juce::CharPointer_UTF8 ("\xc2\xb7")) + "  this map is the last one" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<float> events;
        for (int i = 0; i < c.total; ++i)
            events.push_back ((float) i * 2.5f);

        auto result = chapter (events);
        result.measurement.kind = c.kind;
        map->setResult (result, c.measuring, c.exporting);
        const auto canvas = paint();

        EXPECT_TRUE (drew (*canvas, header, c.title));
        EXPECT_TRUE (drew (*canvas, header, c.status));
        // History stores at most 64 events, while eventsTotal keeps the full count.
        EXPECT_EQ (map->history->numEvents, std::min (c.total, 64));

        int dots = 0;
        auto recorded = recordLevel();
        for (const auto& op : recorded->renderer.paths())
            dots += op.colour == qnk::colours::red ? 1 : 0;
        // Dots are counted as red paths in drawLevel's own recording, so only the stored events
        // can appear.
        EXPECT_EQ (dots, std::min (c.total, 64)) << "stored events only";
    }
}

TEST_F (ChapterMapTest, TimeAxisStepsSoThatAtMostSevenStepsFit)
{
    const auto font = uiFont (10.0f);
    struct Case { double seconds; std::vector<juce::String> labels; juce::String notDrawn; };
    // A 200 s span steps every 30 s, giving seven labels from 0:00 to 3:00; 3:30 lies past the end
    // and must not be drawn.
    const Case cases[] = {
        { 200.0, { "0:00", "0:30", "1:00", "1:30", "2:00", "2:30", "3:00" }, "3:30" },
        { 45.0, { "0:00", "0:10", "0:20", "0:30", "0:40" }, "0:50" },
        { 8 * 3600.0, { "0:00", "1:00:00", "2:00:00", "4:00:00", "7:00:00", "8:00:00" }, "9:00:00" },
        { 5400.0, { "0:00", "30:00", "1:00:00", "1:30:00" }, "2:00:00" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);
        map->setResult (makeResult (makeHistory (1000, c.seconds / 1000.0, -20, -6)), -1.0f, false);
        const auto canvas = paint();

        for (const auto& label : c.labels)
            EXPECT_TRUE (drew (*canvas, font, label)) << label;
        EXPECT_FALSE (drew (*canvas, font, c.notDrawn));

        // The first label starts at the plot's left edge, the last is centred on the right edge.
        const auto first = findText (canvas->renderer, font, "0:00");
        ASSERT_TRUE (first.has_value());
        // Only the first label's left edge is pinned; the right-hand one is checked only by being
        // drawn.
        EXPECT_NEAR (first->x, 14.0f, 0.5f);
        // Its baseline lies below the plot's bottom at row 96, within a loose 5 px.
        EXPECT_NEAR (first->y, 96.0f + 5.0f + 7.0f, 5.0f);
    }

    int labels = 0;
    // 1024 × 28.125 s is exactly 28,800 s, eight hours, so hourly labels from 0:00 to 8:00:00 make
    // nine; 9:00:00 counts only if drawn wrongly.
    map->setResult (makeResult (makeHistory (1024, 28.125, -20, -6)), -1.0f, false);
    const auto canvas = paint();
    for (int hour = 0; hour <= 9; ++hour)
        labels += drew (*canvas, font, hour == 0 ? juce::String ("0:00") : juce::String (hour) + ":00:00") ? 1 : 0;
    EXPECT_EQ (labels, 9) << "eight hours give nine labels";
}

TEST_F (ChapterMapTest, ReferenceLineLabelsSitOnTheirLines)
{
    map->setResult (chapter(), -1.0f, false);
    const auto canvas = paint();
    const auto font = uiFont (10.0f, Weight::semiBold);

    const auto acx = findText (canvas->renderer, font, "ACX level");
    const auto noise = findText (canvas->renderer, font, "Noise limit " + minus() + "60");
    ASSERT_TRUE (acx.has_value());
    ASSERT_TRUE (noise.has_value());
    // The ACX band spans rows 42 to 47, and the label's baseline must fall within 3 px of 48.
    EXPECT_NEAR (acx->y, 44.5f + 3.5f, 3.0f);   // baseline near the middle of the ACX band
    EXPECT_NEAR (noise->y, 84.0f + 3.5f, 3.0f);

    int pills = 0;
    // The dark rounded pills behind the two labels are recognised by their colour. Both must end
    // at the plot's right edge, 888, and be 14 px high.
    for (const auto& op : canvas->renderer.paths())
        if (op.colour == juce::Colour (0xd90b0c0eu))
        {
            ++pills;
            EXPECT_NEAR (op.bounds.getRight(), 888.0f, 0.01f);
            EXPECT_NEAR (op.bounds.getHeight(), 14.0f, 0.01f);
        }
    EXPECT_EQ (pills, 2);
}

//==============================================================================
TEST_F (ChapterMapTest, SetResultRepaintsOnlyOnRealChanges)
{
    // Each case sets the same first result at 12.1 s, then a second call. The count says whether
    // it repainted, and the image comparison says whether the cached level image survived.
    struct Step { float measuring; bool exporting; std::function<PassResult (const PassResult&)> change; };
    struct Case { const char* name; Step second; int repaints; bool levelImageKept; };

    const auto same = [] (const PassResult& r) { return r; };
    const auto copyOfHistory = [] (const PassResult& r) { auto c = r; c.history = std::make_shared<History> (*r.history); return c; };
    const auto otherLevel = [] (const PassResult& r) { auto c = r; c.measurement.rms = -20.1f; return c; };
    const auto otherStart = [] (const PassResult& r) { auto c = r; c.measurement.startSeconds = 12.3f; return c; };
    const auto noHistory = [] (const PassResult& r) { auto c = r; c.history = nullptr; return c; };

    const Case cases[] = {
        { "same result again", { 12.1f, false, same }, 0, true },
        { "same whole second", { 12.9f, false, same }, 0, true },
        { "next whole second", { 13.0f, false, same }, 1, true },
        { "export flag", { 12.1f, true, same }, 1, true },
        { "pass ended", { -1.0f, false, same }, 1, true },
        { "equal copy of the history", { 12.1f, false, copyOfHistory }, 1, false },
        { "one value", { 12.1f, false, otherLevel }, 1, false },
        { "last value", { 12.1f, false, otherStart }, 1, false },
        { "history dropped", { 12.1f, false, noHistory }, 1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        map = makeMap();
        // Only a visible component's repaint reaches its cached image, which is how the counter
        // sees it.
        map->setVisible (true);
        // The component takes ownership of the cached image, so the raw pointer is never deleted
        // here.
        auto* counter = new RepaintCounter();
        map->setCachedComponentImage (counter);
        counter->repaints = 0;

        const auto first = chapter();
        map->setResult (first, 12.1f, false);
        // The first result on a fresh map always repaints once.
        EXPECT_EQ (counter->repaints, 1);
        paint();
        const auto image = map->levelImage;
        ASSERT_FALSE (image.isNull());

        map->setResult (c.second.change (first), c.second.measuring, c.second.exporting);
        EXPECT_EQ (counter->repaints - 1, c.repaints);
        EXPECT_EQ (map->levelImage == image, c.levelImageKept);
    }
}

TEST_F (ChapterMapTest, NaNMakesEveryHandOverNewAndOddTimesMeanNoPass)
{
    map->setVisible (true);
    auto* counter = new RepaintCounter();
    map->setCachedComponentImage (counter);
    counter->repaints = 0;

    auto damaged = chapter();
    // NaN never compares equal to itself, so this result is never the same as the last one, and
    // each hand-over must repaint.
    damaged.measurement.noise = nan;
    for (int i = 1; i <= 3; ++i)
    {
        map->setResult (damaged, -1.0f, false);
        EXPECT_EQ (counter->repaints, i);
    }

    // Every time that is negative or not a number stands for "no pass": no change among them.
    const auto clean = chapter();
    map->setResult (clean, -1.0f, false);
    const auto before = counter->repaints;
    // Negative, NaN and infinite measuring times all become −1, so moving among them changes
    // nothing and causes no repaint.
    for (float noPass : { -0.5f, -1.0f, -1000.0f, nan, inf, -inf })
    {
        map->setResult (clean, noPass, false);
        EXPECT_EQ (map->measuringSeconds, -1) << noPass;
    }
    EXPECT_EQ (counter->repaints, before);

    // A very large but finite time still counts as a running pass.
    map->setResult (clean, 3.0e9f, true);
    EXPECT_GT (map->measuringSeconds, 0);
}

//==============================================================================
TEST_F (ChapterMapTest, CachedImagesFollowThePhysicalPixelScale)
{
    map->setResult (chapter(), -1.0f, false);

    struct Case { float scale; int width, height; };
    // Image size is the map size times the scale, rounded: 902 × 1.5 = 1353 and 118 × 1.5 = 177.
    // The last case returns to 1.0 to check that the images shrink again.
    const Case cases[] = { { 1.0f, 902, 118 }, { 2.0f, 1804, 236 }, { 1.5f, 1353, 177 }, { 1.0f, 902, 118 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        const auto canvas = paint (c.scale);
        EXPECT_EQ (map->backgroundImage.getBounds(), juce::Rectangle<int> (c.width, c.height));
        EXPECT_EQ (map->levelImage.getBounds(), juce::Rectangle<int> (c.width, c.height));

        // Both images cover exactly the component, one image pixel on one physical pixel.
        const auto fills = canvas->renderer.ofKind (Kind::imageFill);
        ASSERT_EQ (fills.size(), 2u);
        for (const auto& fill : fills)
            EXPECT_TRUE (fill.bounds.getSmallestIntegerContainer() == map->getLocalBounds());

        // The −3 dB dash is one component pixel high: scale rows of the image, from row 27 × scale.
        if (c.scale == 1.5f)
            continue;

        const auto s = (int) c.scale;
        const auto& background = map->backgroundImage;
        for (int row = 27 * s; row < 28 * s; ++row)
        {
            EXPECT_GT (redness (background.getPixelAt (15 * s, row)), 40) << row;
            EXPECT_GT (redness (canvas->image.getPixelAt (15 * s, row)), 40) << row;
        }
        EXPECT_LT (redness (background.getPixelAt (15 * s, 28 * s)), 5);
        EXPECT_LT (redness (background.getPixelAt (15 * s, 27 * s - 1)), 5);
        EXPECT_LT (redness (canvas->image.getPixelAt (15 * s, 28 * s)), 5);
    }
}

TEST_F (ChapterMapTest, ImagesAreKeptUntilSizeOrInputChanges)
{
    map->setResult (chapter(), -1.0f, false);
    paint();
    const auto background = map->backgroundImage;
    const auto level = map->levelImage;

    paint();
    EXPECT_EQ (map->backgroundImage, background);
    EXPECT_EQ (map->levelImage, level);

    // A hover changes only the readout, which is drawn over the cached images.
    map->mouseMove (mouseAt (*map, 300.0f, 50.0f));
    paint();
    EXPECT_EQ (map->backgroundImage, background) << "hovering redraws no image";
    EXPECT_EQ (map->levelImage, level);

    // A new size must drop both images at once, before the next paint.
    map->setSize (600, 118);
    EXPECT_TRUE (map->backgroundImage.isNull());
    EXPECT_TRUE (map->levelImage.isNull());
    paint();
    EXPECT_EQ (map->backgroundImage.getWidth(), 600);

    const auto resized = map->backgroundImage;
    // A new result drops only the level image; the background depends on size alone.
    map->setResult (chapter ({ 10.0f }), -1.0f, false);
    EXPECT_TRUE (map->levelImage.isNull());
    paint();
    EXPECT_EQ (map->backgroundImage, resized) << "a new result keeps the background";
}

//==============================================================================
TEST_F (ChapterMapTest, HoverReadoutShowsTimeLevelAndSnapsToTheLaterNearEvent)
{
    // Events 1 s apart at 100 s and 101 s are 4.37 px apart, both within 6 px of x 452.
    auto result = chapter ({ 100.0f, 101.0f }, -1.0f);
    // Gives the later event −0.5 dBFS so the readout shows which event was chosen.
    result.history->eventPeak[1] = std::pow (10.0f, -0.5f / 20.0f);
    map->setResult (result, -1.0f, false);

    const auto line1 = uiFont (12.0f, Weight::semiBold);
    const auto line2 = uiFont (11.5f);
    const auto line3 = uiFont (10.5f);

    map->mouseMove (mouseAt (*map, 452.0f, 50.0f));
    auto canvas = paint();
    EXPECT_TRUE (drew (*canvas, line1, "1:41"));
    EXPECT_TRUE (drew (*canvas, line2, "Peak " + minus() + "0.5 dB"));
    EXPECT_TRUE (drew (*canvas, line3, "Click to copy the time"));

    // The cursor sits on the chosen event.
    bool cursor = false;
    for (const auto& op : canvas->renderer.operations)
        cursor = cursor || (op.colour == juce::Colours::white.withAlpha ((juce::uint8) 0x40)
                             && std::abs (op.bounds.getX() - map->secondsToX (101.0f, 200.0)) < 0.01f);
    EXPECT_TRUE (cursor);

    // Away from events: the bin's level.
    map->mouseMove (mouseAt (*map, 200.0f, 50.0f));
    canvas = paint();
    EXPECT_TRUE (drew (*canvas, line1, "0:42"));
    EXPECT_TRUE (drew (*canvas, line2, "Level " + minus() + "20.0 dB"));

    // A click copies the unsnapped time and says so until the mouse moves.
    map->mouseUp (mouseAt (*map, 452.0f, 50.0f));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "1:40");
    canvas = paint();
    EXPECT_TRUE (drew (*canvas, line3, "Copied"));
    // Any mouse move clears the "Copied" note.
    map->mouseMove (mouseAt (*map, 452.0f, 50.0f));
    canvas = paint();
    EXPECT_FALSE (drew (*canvas, line3, "Copied"));

    map->mouseExit (mouseAt (*map, 950.0f, 50.0f));
    canvas = paint();
    EXPECT_FALSE (drew (*canvas, line3, "Click to copy the time"));
}

TEST_F (ChapterMapTest, ReadoutShowsTheProjectTimeAndOpensLeftNearTheRightEdge)
{
    auto result = chapter();
    result.measurement.startSeconds = 12.3f;
    map->setResult (result, -1.0f, false);

    map->mouseMove (mouseAt (*map, 451.0f, 50.0f));
    auto canvas = paint();
    // A 100 s pass time plus the 12.3 s start gives 112.3 s, shown as 1:52.
    EXPECT_TRUE (drew (*canvas, uiFont (12.0f, Weight::semiBold), "1:40   project 1:52"));

    const auto boxOf = [] (const MapCanvas& c)
    {
        for (const auto& op : c.renderer.paths())
            if (op.colour == juce::Colour (0xf20b0c0eu))
                return op.bounds;
        return juce::Rectangle<float>();
    };
    auto box = boxOf (*canvas);
    // The box opens 10 px right of the mouse at x 451, at y 28 and 50 px high.
    EXPECT_FLOAT_EQ (box.getX(), 461.0f);
    EXPECT_FLOAT_EQ (box.getY(), 28.0f);
    EXPECT_FLOAT_EQ (box.getHeight(), 50.0f);
    EXPECT_GE (box.getWidth(), 168.0f);

    map->mouseMove (mouseAt (*map, 800.0f, 50.0f));
    canvas = paint();
    box = boxOf (*canvas);
    // Near the right edge it opens left instead, its right edge 10 px left of the mouse at 800.
    EXPECT_FLOAT_EQ (box.getRight(), 790.0f);

    // Outside the plot there is no readout.
    map->mouseMove (mouseAt (*map, 10.0f, 50.0f));
    canvas = paint();
    EXPECT_TRUE (boxOf (*canvas).isEmpty());
}

TEST_F (ChapterMapTest, ClickCopiesTheTimeUnderTheMouse)
{
    struct Case { const char* name; float x; float start; float rms; bool history; juce::String copied; };
    const Case cases[] = {
        { "middle", 451.0f, -1.0f, -20.0f, true, "1:40" },
        { "left of the plot", 3.0f, -1.0f, -20.0f, true, "0:00" },
        { "right of the plot", 900.0f, -1.0f, -20.0f, true, "3:20" },
        { "project time", 451.0f, 12.3f, -20.0f, true, "1:52" },
        { "project start before the plot", 3.0f, 12.3f, -20.0f, true, "0:12" },
        { "start of 0.05 s or less", 451.0f, 0.05f, -20.0f, true, "1:40" },
        { "damaged start", 451.0f, inf, -20.0f, true, "1:40" },
        { "no level drawn", 451.0f, -1.0f, -100.0f, true, "1:40" },
        { "no history", 451.0f, -1.0f, -20.0f, false, "untouched" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto result = chapter();
        result.measurement.startSeconds = c.start;
        result.measurement.rms = c.rms;
        if (! c.history)
            result.history = nullptr;
        map->setResult (result, -1.0f, false);
        paint();

        // Seeds the clipboard so a click that copies nothing leaves this text in place.
        juce::SystemClipboard::copyTextToClipboard ("untouched");
        // Resets the copy time so each case shows whether its own click copied.
        map->copiedAt = 0;
        map->mouseUp (mouseAt (*map, c.x, 50.0f));
        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), c.copied);
        EXPECT_EQ (map->copiedAt != 0, c.history);
    }
}

//==============================================================================
TEST_F (ChapterMapTest, AnySizeDrawsWithoutDividingByZero)
{
    // Covers sizes at and around the 28 × 46 margins, zero in one direction, and very large sizes.
    // At scale 2, 40000 px would be 80000, so each image side must stay within 16384.
    const std::pair<int, int> sizes[] = { { 0, 0 }, { 1, 1 }, { 27, 45 }, { 28, 46 }, { 0, 300 }, { 300, 0 },
                                          { 40000, 120 }, { 120, 9000 } };
    for (const auto& [width, height] : sizes)
    {
        for (float scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (juce::String (width) + " x " + juce::String (height) + " at " + juce::String (scale));
            map = makeMap (width, height);
            // A running export with events at the edges and past the span, plus a hover and a
            // click, takes every drawing path at each size.
            map->setResult (chapter ({ 0.0f, 100.0f, 500.0f }), 5.0f, true);
            map->mouseMove (mouseAt (*map, (float) width / 2.0f, 10.0f));
            const auto canvas = paint (scale);
            map->mouseUp (mouseAt (*map, (float) width / 2.0f, 10.0f));

            EXPECT_GE (map->plot.getWidth(), 0.0f);
            EXPECT_GE (map->plot.getHeight(), 0.0f);
            ASSERT_FALSE (map->backgroundImage.isNull());
            EXPECT_GE (map->backgroundImage.getWidth(), 1);
            EXPECT_LE (map->backgroundImage.getWidth(), 16384);
            EXPECT_LE (map->backgroundImage.getHeight(), 16384);

            for (const auto& op : canvas->renderer.operations)
            {
                EXPECT_TRUE (std::isfinite (op.bounds.getX()) && std::isfinite (op.bounds.getY())
                             && std::isfinite (op.bounds.getWidth()) && std::isfinite (op.bounds.getHeight()));
                // Beyond finiteness, no recorded width may blow up toward infinity.
                EXPECT_LT (std::abs (op.bounds.getWidth()), 1.0e6f);
            }
        }
    }
}

TEST_F (ChapterMapTest, DamagedValuesDrawAsNotMeasured)
{
    // Each damaged result must draw exactly as its counterpart with the value not measured.
    using Change = std::function<void (PassResult&)>;
    struct Case { const char* name; Change damage, notMeasured; };
    const Case cases[] = {
        { "NaN average", [] (PassResult& r) { r.measurement.rms = nan; }, [] (PassResult& r) { r.measurement.rms = -100.0f; } },
        { "infinite average", [] (PassResult& r) { r.measurement.rms = inf; }, [] (PassResult& r) { r.measurement.rms = -100.0f; } },
        { "NaN bin power", [] (PassResult& r) { r.history->power[500] = nan; }, [] (PassResult& r) { r.history->power[500] = 0.0f; } },
        { "infinite bin power", [] (PassResult& r) { r.history->power[500] = inf; }, [] (PassResult& r) { r.history->power[500] = 0.0f; } },
        { "infinite bin peak", [] (PassResult& r) { r.history->peak[20] = inf; }, [] (PassResult& r) { r.history->peak[20] = 0.0f; } },
        { "NaN bin peak", [] (PassResult& r) { r.history->peak[20] = -nan; }, [] (PassResult& r) { r.history->peak[20] = 0.0f; } },
        { "NaN bin length", [] (PassResult& r) { r.history->binSeconds = nan; }, [] (PassResult& r) { r.history->numBins = 0; } },
        { "infinite bin length", [] (PassResult& r) { r.history->binSeconds = inf; }, [] (PassResult& r) { r.history->numBins = 0; } },
        { "NaN event time", [] (PassResult& r) { r.history->eventSeconds[1] = nan; },
          [] (PassResult& r) { r.history->eventSeconds[1] = r.history->eventSeconds[2]; r.history->eventPeak[1] = r.history->eventPeak[2]; r.history->numEvents = 2; } },
        { "infinite event peak", [] (PassResult& r) { r.history->eventPeak[1] = inf; },
          [] (PassResult& r) { r.history->eventSeconds[1] = r.history->eventSeconds[2]; r.history->eventPeak[1] = r.history->eventPeak[2]; r.history->numEvents = 2; } },
        { "NaN head", [] (PassResult& r) { r.measurement.head = nan; }, [] (PassResult& r) { r.measurement.head = -1.0f; } },
        { "infinite tail", [] (PassResult& r) { r.measurement.tail = inf; }, [] (PassResult& r) { r.measurement.tail = -1.0f; } },
        { "infinite length", [] (PassResult& r) { r.measurement.seconds = inf; }, [] (PassResult& r) { r.measurement.seconds = 0.0f; } },
        { "NaN project start", [] (PassResult& r) { r.measurement.startSeconds = nan; }, [] (PassResult& r) { r.measurement.startSeconds = -1.0f; } },
        { "too many bins", [] (PassResult& r) { r.history->numBins = 1 << 30; }, [] (PassResult& r) { r.history->numBins = 1024; } },
        { "negative bins", [] (PassResult& r) { r.history->numBins = -7; }, [] (PassResult& r) { r.history->numBins = 0; } },
        { "too many events", [] (PassResult& r) { r.history->numEvents = 1000; }, [] (PassResult& r) { r.history->numEvents = 64; } },
    };

    // Each render uses a fresh map so no cached image carries over, and hovers at the middle so
    // the readout is compared too.
    const auto render = [this] (const Change& change)
    {
        auto result = makeResult (makeHistory (1000, 0.2, -20.0f, -6.0f, { 50.0f, 100.0f, 150.0f }, -1.0f),
                                  Measurement::exported, 200.0f);
        result.measurement.head = 10.0f;
        result.measurement.tail = 10.0f;
        change (result);
        map = makeMap();
        map->setResult (result, -1.0f, false);
        map->mouseMove (mouseAt (*map, 451.0f, 50.0f));
        // The image is taken out before the temporary canvas is destroyed at the end of the
        // statement.
        return paint()->image;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_TRUE (sameImages (render (c.damage), render (c.notMeasured)));
    }
}

} // namespace
