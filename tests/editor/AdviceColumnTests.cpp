/*
 * Tests the editor's advice column. paintAdviceColumn picks a chip title, a heading, a footer and
 * an item list for each state of a View and its Advice. It fills the AdviceList shown in the
 * advice viewport and draws the previous-result line beside the chip. A signature stored on the
 * editor decides whether the list is filled and laid out again: when it is, the viewport goes back
 * to the top; when it is not, the list and its scroll position are left alone. Each paint goes
 * into a fresh 950 x 800 Canvas whose recording renderer lets the tests find texts by font, string
 * and colour.
 */
#include "CardPainting.h"

#include <functional>
#include <limits>

namespace
{

using namespace Lexameter::test;

// Footer texts of the empty states, compared whole; any change to the editor's wording must be
// made here too.
const juce::String howToUse = "Put it last on your output and bounce a chapter (offline is fine). The result appears here "
                              "when it finishes. Or press play for a quick look.";
const juce::String checkFiles = "Each file is checked like an export, plus what only a file can show: an MP3's bit rate, "
                                "CBR and sample rate. Or click Add files.";

// Texts are found by font and string, so these two must match the fonts the painter uses for the
// chip title and for the previous-result line.
juce::Font chipFont()     { return LexameterEditor::uiFont (12.0f, tvk::fonts::semiBold); }
juce::Font previousFont() { return LexameterEditor::uiFont (12.0f, tvk::fonts::medium); }

/** Two fixes around a pass and a note; the second fix has R-88 wording. */
Advice adviceWithFixes()
{
    Advice advice;
    // Level, peak and noise are marked measured and noise passing. The items then go fix, pass,
    // fix, note, an order the numbering and R-88 tests rely on.
    advice.checks[Advice::levelMeasured] = true;
    advice.checks[Advice::peakMeasured] = true;
    advice.checks[Advice::noiseMeasured] = advice.checks[Advice::noisePasses] = true;
    advice.addItem (Advice::toFix, "Too quiet", { "Raise the level by 3.0 dB." });
    advice.addItem (Advice::passes, "Noise floor passes", { "Keep it." });
    advice.addItem (Advice::toFix, "Peaks too high", { "Add a limiter.", "Listen first." });
    // Only the second fix, index 2 among the items, carries R-88 wording; the other three never
    // switch.
    advice.items.back().r88Lines = { "Turn CEILING to -3 dB." };
    advice.addItem (Advice::note, "Short room tone", { "Add room tone." });
    // The summary becomes the list's footer in every result state.
    advice.summary = "Fix these two and check again.";
    return advice;
}

// Builds a named mono 44.1 kHz file; only an MP3 gets bit-rate fields, with minimum and maximum
// both 192 and cbr set, so the rate is constant.
Lexameter::FileInfo fileOfType (int type)
{
    Lexameter::FileInfo info;
    info.type = type;
    info.name = "Chapter 01";
    info.sampleRate = 44100.0f;
    info.channels = 1;

    if (type == Lexameter::FileInfo::mp3)
    {
        info.kbpsMin = info.kbpsMax = 192;
        info.cbr = true;
    }

    return info;
}

// Adds to the editor fixture a viewport placed as the window places it, a paint helper that keeps
// its last canvas, and checks for the chip.
class AdviceColumnTest : public EditorPaintTest
{
protected:
    AdviceColumnTest()
    {
        // The window places the viewport; here it is placed the same way so that scrolling can be checked.
        if (editor->adviceViewport.getViewedComponent() == nullptr)
            editor->adviceViewport.setViewedComponent (editor->adviceList.get(), false);
        editor->adviceViewport.setBounds (editor->adviceViewportBounds);
    }

    Canvas& paint (const View& view, const Advice& advice, const juce::String& previousLine = {})
    {
        // A new canvas for every paint, so operations recorded earlier never mix with the current
        // ones; the last one stays in canvas for expectChip.
        canvas = std::make_unique<Canvas> (950, 800);
        editor->paintAdviceColumn (canvas->g, view, advice, previousLine);
        return *canvas;
    }

    LexameterEditor::AdviceList& list() { return *editor->adviceList; }

    std::vector<int> numbers()
    {
        std::vector<int> result;
        // Item numbers in display order; 0 marks an unnumbered item, as the expected { 1, 0, 2, 0
        // } shows.
        for (const auto& item : list().items)
            result.push_back (item.number);
        return result;
    }

    void expectChip (const juce::String& title, juce::Colour colour)
    {
        const auto chip = findText (canvas->renderer, chipFont(), title);
        // The chip title must be found five times; the last match is the one whose colour and
        // position are checked.
        ASSERT_EQ (chip.size(), 5u) << title;
        EXPECT_EQ (chip.back().colour, colour.brighter (0.15f));
        // 498 + 13 + 4.5 puts the baseline at 515.5, with 4 px of slack for font metrics.
        EXPECT_NEAR (chip.back().origin.y, 498.0f + 13.0f + 4.5f, 4.0f);  // centred in the chip row at y 498
    }

    std::unique_ptr<Canvas> canvas;
};

TEST_F (AdviceColumnTest, EachStateHasItsTitleHeadingAndFooter)
{
    const auto passing = makeResultView();
    const auto passingAdvice = adviceFor (passing);
    // The passing cases below count on this result having no failed check.
    ASSERT_EQ (passingAdvice.countFailedChecks(), 0);

    struct Case
    {
        const char* name;
        std::function<View()> makeView;
        juce::String title;
        juce::Colour chipColour;
        juce::String heading;
        juce::Colour headingColour;
        std::function<juce::String (const Advice&)> footer;
        // Whether the footer uses the larger prominent style; only the states without a result set
        // it.
        bool prominent;
        bool items;             // the advice's items are listed
    };

    // Wraps a constant text in the same form as summary, so fixed and summary footers share one
    // field of Case.
    const auto fixed = [] (juce::String text) { return [text] (const Advice&) { return text; }; };
    const auto summary = [] (const Advice& advice) { return advice.summary; };
    const auto teal = Lexameter::colours::teal;

    const Case cases[] = {
        { "no result in a host", [] { return View {}; }, "HOW TO USE IT", teal, {}, colours::green, fixed (howToUse), true, false },
        { "no result on the Playback tab", [] { View v; v.exportTab = false; return v; },
          "HOW TO USE IT", teal, {}, colours::text, fixed (howToUse), true, false },
        { "Files with nothing added", [] { View v; v.filesMode = true; return v; },
          "CHECK FILES", teal, {}, colours::green, fixed (checkFiles), true, false },
        { "a file that cannot be read", [] { View v; v.filesMode = true; v.fileCount = 2; v.fileIndex = 1;
                                                 // An error selects the CAN'T READ IT title, and the
                                                 // footer is the error text followed by a sentence
                                                 // listing the formats that are read.
                                                 v.error = "The file could not be opened."; return v; },
          "CAN'T READ IT", teal, {}, colours::green,
          fixed ("The file could not be opened. Lexameter reads WAV, MP3, AIFF and FLAC files."), true, false },
        { "a file being checked", [] { View v; v.filesMode = true; v.fileCount = 1; v.fileIndex = 0; v.pending = true;
                                           // Progress is shown as a whole percent: 0.416 becomes
                                           // 42%.
                                           v.fileName = "Chapter 01.wav"; v.progress = 0.416f; return v; },
          "CHECKING", teal, {}, colours::green, fixed ("Checking Chapter 01.wav: 42%."), true, false },
        { "a progress that is not a number", [] { View v; v.filesMode = true; v.fileCount = 1; v.fileIndex = 0;
                                                      // A NaN progress must still give a number: 0% here,
                                                      // and infinity below gives 100%.
                                                      v.fileName = "a.wav"; v.progress = std::numeric_limits<float>::quiet_NaN(); return v; },
          "CHECKING", teal, {}, colours::green, fixed ("Checking a.wav: 0%."), true, false },
        { "a progress beyond the end", [] { View v; v.filesMode = true; v.fileCount = 1; v.fileIndex = 0;
                                                v.fileName = "a.wav"; v.progress = std::numeric_limits<float>::infinity(); return v; },
          "CHECKING", teal, {}, colours::green, fixed ("Checking a.wav: 100%."), true, false },
        { "an export being measured", [] { auto v = makeResultView(); v.live = true; return v; },
          "MEASURING", colours::amber, {}, colours::green, fixed ("Results appear when the export finishes."), true, false },
        { "a playback being measured", [] { auto v = makeResultView (Measurement::playback); v.live = true; return v; },
          "MEASURING", colours::amber, {}, colours::text, fixed ("Results appear when you stop."), true, false },
        { "a passing export", [] { return makeResultView(); },
          "VERDICT", teal, "Ready for ACX: this chapter meets every audio requirement.", colours::green, summary, false, true },
        { "a passing playback", [] { return makeResultView (Measurement::playback); },
          "VERDICT", teal, "Level, peaks and noise pass for what you played.", colours::text, summary, false, true },
        { "a passing WAV file", [] { auto v = makeResultView(); v.filesMode = true; v.fileCount = 1; v.fileIndex = 0;
                                         // A passing WAV gets a heading that still asks for the
                                         // MP3, while the MP3 with a constant 192 kbps gets the
                                         // full ready heading.
                                         v.fileInfo = fileOfType (Lexameter::FileInfo::wav); return v; },
          "VERDICT", teal, "Level, peaks and noise pass. Check the MP3 too.", colours::green, summary, false, true },
        { "a passing MP3 file", [] { auto v = makeResultView(); v.filesMode = true; v.fileCount = 1; v.fileIndex = 0;
                                         v.fileInfo = fileOfType (Lexameter::FileInfo::mp3); return v; },
          "VERDICT", teal, "Ready for ACX: this file meets every audio requirement.", colours::green, summary, false, true },
        { "a silent export", [] { return makeResultView (Measurement::exported, -100.0f); },
          "VERDICT", teal, {}, colours::green, summary, false, true },
        { "a failing export", [] { return makeResultView (Measurement::exported, -26.0f); },
          "WHAT TO FIX, IN ORDER", teal, {}, colours::green, summary, false, true },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        const auto view = testCase.makeView();
        const auto advice = adviceFor (view);
        // Emptied so that each case is filled and laid out afresh, whatever the case before left
        // in the list.
        editor->adviceSignature = {};
        paint (view, advice);

        expectChip (testCase.title, testCase.chipColour);
        EXPECT_EQ (list().heading, testCase.heading);
        EXPECT_EQ (list().headingColour, testCase.headingColour);
        EXPECT_EQ (list().footer, testCase.footer (advice));
        EXPECT_EQ (list().footerProminent, testCase.prominent);
        // States without a result, or with one still being measured, list no items; verdict states
        // list every item of the advice.
        EXPECT_EQ (list().items.size(), testCase.items ? advice.items.size() : 0u);
        // Each fresh layout scrolls the viewport back to the top.
        EXPECT_EQ (editor->adviceViewport.getViewPositionY(), 0);
    }
}

TEST_F (AdviceColumnTest, FixesAreNumberedAndOthersKeepTheirPlace)
{
    const auto advice = adviceWithFixes();
    paint (makeResultView(), advice);

    expectChip ("WHAT TO FIX, IN ORDER", Lexameter::colours::teal);
    EXPECT_TRUE (list().heading.isEmpty());
    EXPECT_EQ (list().footer, "Fix these two and check again.");
    // Only fixes are numbered, counting 1 and 2 across the pass between them; the pass and the
    // note keep 0 and stay in their places.
    EXPECT_EQ (numbers(), (std::vector<int> { 1, 0, 2, 0 }));

    ASSERT_EQ (list().items.size(), 4u);
    for (size_t i = 0; i < advice.items.size(); ++i)
    {
        EXPECT_EQ (list().items[i].severity, advice.items[i].severity);
        EXPECT_EQ (list().items[i].title, advice.items[i].title);
        EXPECT_EQ (list().items[i].lines, advice.items[i].lines);
        // The switch is not turned on here, so no row is marked r88, not even the one that has
        // R-88 lines.
        EXPECT_FALSE (list().items[i].r88);
    }
}

TEST_F (AdviceColumnTest, TheR88SwitchRewordsOnlyFixesThatHaveSuchWording)
{
    const auto advice = adviceWithFixes();
    const auto view = makeResultView();

    // On, off and on again: each paint must follow the current switch, not the value it had at the
    // first paint.
    for (const bool r88 : { true, false, true })
    {
        SCOPED_TRACE (r88);
        editor->showR88 = r88;
        paint (view, advice);

        ASSERT_EQ (list().items.size(), 4u);
        EXPECT_EQ (list().items[2].r88, r88);
        // With the switch on, item 2's lines are replaced by its r88Lines and the row is marked
        // for the badge.
        EXPECT_EQ (list().items[2].lines, r88 ? advice.items[2].r88Lines : advice.items[2].lines);

        // Items without R-88 wording keep their plain lines whatever the switch says.
        for (const size_t i : { 0u, 1u, 3u })
        {
            EXPECT_FALSE (list().items[i].r88);
            EXPECT_EQ (list().items[i].lines, advice.items[i].lines);
        }
    }
}

TEST_F (AdviceColumnTest, DuringANewPassTheEarlierResultIsShownWithAnAmberLine)
{
    struct Case { bool exportTab; const char* title; };

    // The chip title names the kind of the earlier pass, which follows the tab.
    for (const auto& testCase : { Case { true, "FROM THE LAST EXPORT" }, Case { false, "FROM THE LAST PLAYBACK" } })
    {
        SCOPED_TRACE (testCase.title);
        auto view = makeResultView (testCase.exportTab ? Measurement::exported : Measurement::playback);
        const auto advice = adviceWithFixes();
        const auto line = juce::String ("12:34 ") + (testCase.exportTab ? "export" : "played") + dot + "14:05" + dot + "measuring a new one";
        auto& c = paint (view, advice, line);

        expectChip (testCase.title, Lexameter::colours::teal);
        EXPECT_EQ (numbers(), (std::vector<int> { 1, 0, 2, 0 }));
        // While the new pass runs, the earlier numbering and summary stay on show.
        EXPECT_EQ (list().footer, advice.summary);

        const auto drawn = findText (c.renderer, previousFont(), line);
        ASSERT_EQ (drawn.size(), 1u);
        EXPECT_EQ (drawn[0].colour, colours::amber);

        const auto chipWidth = LexameterEditor::getTextWidth (chipFont().withExtraKerningFactor (0.1f), testCase.title) + 28.0f;
        // The chip is its kerned title width plus 28 px of padding, starting at x 42; the line
        // starts 14 px to its right.
        EXPECT_NEAR (drawn[0].origin.x, 42.0f + chipWidth + 14.0f, 0.5f);
    }
}

TEST_F (AdviceColumnTest, ThePreviousLineGivesWayToTheR88Switch)
{
    const auto line = juce::String ("12:34 export") + dot + "14:05" + dot + "measuring a new one";
    editor->adviceArea = { 24, 482, 520, 272 };
    auto& c = paint (makeResultView(), adviceWithFixes(), line);

    // 520 - 36 - chip - 14 - 150 leaves about 160 px: the line is shortened with an ellipsis.
    EXPECT_TRUE (findText (c.renderer, previousFont(), line).empty());
    // Only the start of the line survives, and the ellipsis is found as a text of its own.
    EXPECT_EQ (findText (c.renderer, previousFont(), "12:34").size(), 1u);
    EXPECT_EQ (findText (c.renderer, previousFont(), "...").size(), 1u);

    // With no room left at all nothing of it is drawn.
    editor->adviceArea = { 24, 482, 300, 272 };
    auto& narrow = paint (makeResultView(), adviceWithFixes(), line);
    EXPECT_TRUE (findText (narrow.renderer, previousFont(), "12:34").empty());
}

TEST_F (AdviceColumnTest, TheSignatureDecidesWhenTheListIsLaidOutAgain)
{
    auto view = makeResultView();
    auto advice = adviceWithFixes();
    // Twelve more notes make the list taller than the viewport, so the 40 px scroll below is
    // possible; ASSERT_GT confirms it.
    for (int i = 0; i < 12; ++i)
        advice.addItem (Advice::note, "Note " + juce::String (i), { "A line long enough to take some room in the list." });

    // Nothing that the signature leaves out lays the list out again: the scroll position stays and
    // the list keeps what it holds (here one item taken away behind the painter's back).
    struct Same { const char* name; std::function<void()> apply; juce::String line; };
    // The heading is empty for this result, so switching the tab changes nothing that the
    // signature holds; neither do repaints or the text of the previous-result line.
    const Same sames[] = {
        { "a repaint", [] {}, {} },
        { "the tab, while no heading shows", [&view] { view.exportTab = false; }, {} },
        { "the previous-result line appearing", [] {}, "12:34 export" },
        { "another previous-result line", [] {}, "12:35 export" },
    };

    paint (view, advice);
    ASSERT_GT (list().getHeight(), editor->adviceViewport.getHeight());

    for (const auto& same : sames)
    {
        SCOPED_TRACE (same.name);
        // For the line cases the title changes once a line appears, so a first paint with a line
        // moves past that change before the one that must change nothing.
        if (same.line.isNotEmpty())
            paint (view, advice, "12:00 export");  // the title changes once the line appears

        editor->adviceViewport.setViewPosition (0, 40);
        // An item is removed behind the painter's back; only a fresh fill would bring it back, so
        // an unchanged count proves that no fill happened.
        list().items.pop_back();
        const auto held = list().items.size();
        const auto before = editor->adviceSignature;

        same.apply();
        paint (view, advice, same.line);

        EXPECT_EQ (editor->adviceViewport.getViewPositionY(), 40);
        EXPECT_EQ (list().items.size(), held);
        EXPECT_EQ (editor->adviceSignature, before);
    }

    // Put back because a case above switched the tab; the change cases start from the export tab.
    view.exportTab = true;

    // Each of these lays the list out again and scrolls it back to the top.
    struct Change { const char* name; std::function<void()> apply; };
    const Change changes[] = {
        { "the signature emptied, as a resize does", [this] { editor->adviceSignature = {}; } },
        { "the switch turned on", [this] { editor->showR88 = true; } },
        { "a line of an item", [&advice] { advice.items[0].lines.set (0, "Raise the level by 3.5 dB."); } },
        { "an R-88 line", [&advice] { advice.items[2].r88Lines.set (0, "Turn CEILING to -3.5 dB."); } },
        { "a severity", [&advice] { advice.items[1].severity = Advice::note; } },
        { "a title", [&advice] { advice.items[3].title = "Short room tone at the end"; } },
        { "the summary", [&advice] { advice.summary = "Fix these and check again."; } },
        { "the pass starting to be measured", [&view] { view.live = true; } },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        paint (view, advice);
        editor->adviceViewport.setViewPosition (0, 40);
        list().items.pop_back();

        change.apply();
        paint (view, advice);

        EXPECT_EQ (editor->adviceViewport.getViewPositionY(), 0);
        // A live pass lists no items, as in the measuring states of the first test; every other
        // change refills all the items.
        EXPECT_EQ (list().items.size(), view.live ? 0u : advice.items.size());
    }
}

TEST_F (AdviceColumnTest, TheListIsLaidOutAtTheViewportWidthLessTheScrollBar)
{
    // The list is 14 px narrower than the viewport for the scroll bar and never negative: 866
    // gives 852, while 14, 5 and 0 all give 0.
    for (const int width : { 866, 100, 14, 5, 0 })
    {
        SCOPED_TRACE (width);
        editor->adviceViewportBounds = { 42, 534, width, 204 };
        editor->adviceSignature = {};
        paint (makeResultView(), adviceWithFixes());
        EXPECT_EQ (list().getWidth(), juce::jmax (width - 14, 0));
        expectSaneGeometry (canvas->renderer);
    }
}

TEST_F (AdviceColumnTest, AnyAreaSizeDrawsWithoutNegativeSizes)
{
    // Empty, tiny, flat, ordinary and very wide areas; each must paint and keep the card at the
    // area's own bounds.
    const juce::Rectangle<int> areas[] = { { 24, 482, 0, 0 }, { 24, 482, 20, 20 }, { 24, 482, 902, 10 },
                                           { 24, 482, 200, 272 }, { 0, 482, 600000, 272 } };
    const auto line = juce::String ("12:34 export") + dot + "measuring a new one";

    for (const auto& area : areas)
    {
        SCOPED_TRACE (area.toString().toStdString());
        editor->adviceArea = area;
        auto& c = paint (makeResultView(), adviceWithFixes(), line);
        expectSaneGeometry (c.renderer);

        // The card is the area itself, its outline half a pixel inside.
        EXPECT_FALSE (pathsAt (c.renderer, area.toFloat()).empty());
    }
}

TEST_F (AdviceColumnTest, WithoutAListOnlyTheCardIsPainted)
{
    // Detached before the list is destroyed, since the viewport does not own it and would
    // otherwise keep a pointer to a deleted component.
    editor->adviceViewport.setViewedComponent (nullptr, false);
    editor->adviceList.reset();

    auto& c = paint (makeResultView(), adviceWithFixes());
    // Without a list the signature stays empty, yet the chip is still drawn.
    EXPECT_TRUE (editor->adviceSignature.isEmpty());
    EXPECT_EQ (findText (c.renderer, chipFont(), "WHAT TO FIX, IN ORDER").size(), 5u);

    // A fresh list is put back so the editor again holds one when the test ends.
    editor->adviceList = std::make_unique<LexameterEditor::AdviceList>();
}

} // namespace
