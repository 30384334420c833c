/*
 * Tests the About overlay panel: its step and disclaimer texts for the plugin and the standalone
 * program, where paint puts the numbered discs and the card, and how a mouse-up closes it.
 * Painting goes into a Canvas whose recording renderer keeps each path and glyph with its colour
 * and bounds, so shapes are picked out by colour and size. Closing runs through an OverlayHost
 * whose close is posted: the panel must still exist right after the click and be gone only once
 * pending messages are dispatched.
 */
#include "PanelTestSupport.h"
#include "panels/AboutPanel.h"

namespace
{

using namespace Lexameter::test;
using AboutPanel = LexameterEditor::AboutPanel;

class AboutPanelTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;

    // Flushes anything a test left posted, such as a queued close, while the GUI initialiser
    // member is still alive.
    void TearDown() override    { dispatchPendingMessages(); }
};

TEST_F (AboutPanelTest, StepsAndDisclaimerOfPluginAndProgram)
{
    // false gives the plugin's four steps and true the program's; both lists are compared whole,
    // order included, so any change in wording must be made here too.
    EXPECT_EQ (AboutPanel::getSteps (false), juce::StringArray ({
        "Put it last on your output (the stereo out or master).",
        "Bounce a chapter, in any DAW; offline is fine. The result appears when it finishes. To check part of a chapter, bounce just that part.",
        "Fix what it lists, in order, and bounce again.",
        "Finished files: drag WAVs or MP3s onto the window and the Files tab checks them. Pressing play works for a quick look." }));

    EXPECT_EQ (AboutPanel::getSteps (true), juce::StringArray ({
        "Export your chapters as MP3s (or WAVs).",
        "Drag them onto this window: one, several, or the whole book's folder.",
        "Step through them with the arrows, or open All files. Fix what each one lists, export again, and drop the new file in.",
        "Also a VST3 plugin, to check as you mix in your DAW." }));

    EXPECT_EQ (AboutPanel::getDisclaimer (false), "ACX and Audible belong to Audible, Inc. This plugin isn't made or endorsed by them. "
                                                  "A pass means the numbers meet ACX's published rules; their reviewers also listen.");
    EXPECT_EQ (AboutPanel::getDisclaimer (true), "ACX and Audible belong to Audible, Inc. This app isn't made or endorsed by them. "
                                                 "A pass means the numbers meet ACX's published rules; their reviewers also listen.");
}

TEST_F (AboutPanelTest, NumberDiscsSitOnTheStepRows)
{
    // Steps start 152 px below the card's top; a text of 111 bytes or more takes a 58 px row.
    const struct { bool standalone; float tops[4]; } cases[] = {
        { false, { 152.0f, 192.0f, 250.0f, 290.0f } },
        { true,  { 152.0f, 192.0f, 232.0f, 290.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.standalone);
        AboutPanel panel;
        // The panel's standalone flag must match the case, since it changes the step texts and
        // therefore the row heights traced in tops.
        panel.isStandalone = c.standalone;
        panel.setBounds (0, 0, 950, 800);

        Canvas canvas (950, 800);
        panel.paint (canvas.g);

        // Card at (195, 195); content from (227, 251).
        std::vector<juce::Rectangle<float>> discs;
        // Discs are told apart from other teal paths by a width between 19 and 21 px.
        for (const auto& op : canvas.renderer.paths())
            if (op.colour == Lexameter::colours::teal && op.bounds.getWidth() > 19.0f && op.bounds.getWidth() < 21.0f)
                discs.push_back (op.bounds);

        ASSERT_EQ (discs.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR (discs[i].getX(), 227.0f, 0.5f) << i;
            // Traced from the rule above: in the plugin the second step is the long one, so rows
            // start at 152, 192, 192 + 58 = 250 and 290; in the program the third step is long, so
            // only the fourth moves, to 232 + 58 = 290.
            EXPECT_NEAR (discs[i].getY(), 195.0f + c.tops[i], 0.5f) << i;
            EXPECT_NEAR (discs[i].getHeight(), 20.0f, 0.5f) << i;
        }

        // The backdrop dims the editor outside the card: black at alpha 0.6 over nothing.
        EXPECT_EQ (canvas.image.getPixelAt (1, 1), juce::Colours::black.withAlpha ((juce::uint8) 153));

        // The digits are drawn on the discs, in the mark colour.
        int digits = 0;
        for (const auto& op : canvas.renderer.glyphs())
            if (op.colour == juce::Colour (0xff07201d))
                ++digits;
        // One mark-coloured glyph per disc, since every step number is a single digit.
        EXPECT_EQ (digits, 4);
    }
}

TEST_F (AboutPanelTest, CardStaysCentredInASmallEditor)
{
    AboutPanel panel;
    panel.setBounds (0, 0, 400, 300);

    Canvas canvas (400, 300);
    panel.paint (canvas.g);

    bool foundCard = false;
    for (const auto& op : canvas.renderer.paths())
        if (op.colour == qnk::colours::surface)
        {
            // In a 400 x 300 editor the 560 x 410 card keeps its size and is centred, so it starts
            // at (400 - 560) / 2 = -80 and (300 - 410) / 2 = -55, past the top-left edge.
            EXPECT_NEAR (op.bounds.getX(), -80.0f, 0.5f);
            EXPECT_NEAR (op.bounds.getY(), -55.0f, 0.5f);
            EXPECT_NEAR (op.bounds.getWidth(), 560.0f, 0.5f);
            EXPECT_NEAR (op.bounds.getHeight(), 410.0f, 0.5f);
            foundCard = true;
        }
    EXPECT_TRUE (foundCard);
}

TEST_F (AboutPanelTest, AnyClickClosesAfterTheClickAndNeverAfterTheEditor)
{
    // A corner, a point near the middle and the far corner, so a click on the card closes it just
    // as a click on the backdrop does.
    const juce::Point<float> clicks[] = { { 5.0f, 5.0f }, { 475.0f, 400.0f }, { 940.0f, 790.0f } };

    for (const auto& click : clicks)
    {
        OverlayHost<AboutPanel> host;
        host.panel->onClose = host.postedClose();

        auto* panel = host.panel.get();
        panel->mouseUp (mouseAt (*panel, click));
        // Still the same panel right after mouseUp: the close was only posted.
        EXPECT_EQ (host.panel.get(), panel);
        dispatchPendingMessages();
        EXPECT_EQ (host.panel, nullptr);
    }

    expectCloseQueuedAfterTheHostWentDoesNothing<AboutPanel>();

    // A callback that deletes the panel at once is not followed by any use of it.
    OverlayHost<AboutPanel> host;
    // This callback destroys the panel synchronously inside mouseUp, so mouseUp must not touch the
    // panel after calling onClose; the pointer is already null when it returns.
    host.panel->onClose = [&host] { host.panel.reset(); };
    host.panel->mouseUp (mouseAt (*host.panel, { 1.0f, 1.0f }));
    EXPECT_EQ (host.panel, nullptr);
}

} // namespace
