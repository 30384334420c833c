/*
 * Tests the editor's look-and-feel, its two custom buttons, and the R-88 preference with its
 * install detection. Button tests paint into a Canvas and check the recorded paths and glyphs for
 * colour, bounds and font, one case per toggle and highlight state. The preference tests run under
 * IsolatedSettings, a global gtest environment. It points HOME and XDG_CONFIG_HOME at a temporary
 * folder before JUCE starts or the shared settings object is used, so every read and write goes to
 * throwaway files. R88PreferenceTest clears the stored key and the isolated ~/.vst3 before each
 * test. It reads the file back through a fresh PropertiesFile to see what actually reached disk.
 */
#include "LexameterEditor.h"
#include "QnkColours.h"
#include "TvkFonts.h"
#include "TvkSettings.h"

#include "../lookandfeel/RecordingRenderer.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace
{

using Lexameter::test::Canvas;
using Lexameter::test::TemporaryFolder;

// The whole program runs with a home and configuration folder of its own, set before the shared
// settings object is first made, so that no test reads or writes the real user's settings.
class IsolatedSettings : public ::testing::Environment
{
public:
    // The environment variables must be set before the GUI initialiser and the first settings
    // call. The asserts prove that the settings file really landed in the temporary folder.
    void SetUp() override
    {
        folder = std::make_unique<TemporaryFolder>();
        home = folder->getFile ("home");
        home.createDirectory();
        keep ("HOME", home);
        keep ("XDG_CONFIG_HOME", home.getChildFile ("config"));
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();

        ASSERT_TRUE (tvk::settings::getSettingsFile().isAChildOf (folder->get()));
        ASSERT_TRUE (tvk::settings::getUserSettings()->getFile().isAChildOf (folder->get()));
    }

    void TearDown() override
    {
        // Shuts JUCE down first, while the environment it started under is still in place. Then
        // the variables are restored, and only then is the folder deleted.
        gui.reset();

        for (const auto& [name, value] : previous)
            if (value)
                setenv (name.c_str(), value->c_str(), 1);
            else
                unsetenv (name.c_str());

        folder.reset();
    }

    // Static, so tests can place files in the isolated home without holding a pointer to the
    // environment object.
    static inline juce::File home;

private:
    // Records the variable's previous value before overwriting it; std::nullopt marks one that was
    // unset, so TearDown can unset it again instead of setting it empty.
    void keep (const char* name, const juce::File& value)
    {
        const auto* old = std::getenv (name);
        previous.emplace_back (name, old != nullptr ? std::optional<std::string> (old) : std::nullopt);
        setenv (name, value.getFullPathName().toRawUTF8(), 1);
    }

    std::unique_ptr<TemporaryFolder> folder;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    std::vector<std::pair<std::string, std::optional<std::string>>> previous;
};

// gtest takes ownership of the environment and runs SetUp before the first test and TearDown after
// the last.
[[maybe_unused]] auto* const isolatedSettings = ::testing::AddGlobalTestEnvironment (new IsolatedSettings());

const juce::String preferenceKey { "showR88.Lexameter" };

// Each test starts with no stored preference.
class R88PreferenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removing the key and saving at once makes the on-disk file match; deleting ~/.vst3
        // undoes any R-88 install a previous test made in the isolated home.
        tvk::settings::getUserSettings()->removeValue (preferenceKey);
        tvk::settings::getUserSettings()->saveIfNeeded();
        IsolatedSettings::home.getChildFile (".vst3").deleteRecursively();
    }

    // What another process would read from the file on disk.
    std::optional<bool> storedOnDisk() const
    {
        // A fresh PropertiesFile reads the file from disk, unlike the shared settings object,
        // which may hold unsaved values in memory.
        const std::unique_ptr<juce::PropertiesFile> file (tvk::settings::createPropertiesFile());
        if (! file->containsKey (preferenceKey))
            return std::nullopt;
        return file->getBoolValue (preferenceKey);
    }

    TemporaryFolder root;
    TemporaryFolder otherHome;
};

std::vector<Lexameter::test::RecordingRenderer::Operation> glyphsOf (const Canvas& canvas)
{
    return canvas.renderer.glyphs();
}

//==============================================================================
TEST (EditorLook, ButtonTextColourFollowsToggleThenHighlight)
{
    LexameterEditor::Look look;
    juce::TextButton button ("Clear");
    button.setSize (80, 24);
    // "Clear" in the 12 px semi-bold font is the width the button text is expected to be centred
    // by.
    const auto textWidth = LexameterEditor::getTextWidth (tvk::fonts::uiFont (12.0f, tvk::fonts::semiBold), "Clear");

    // Colour precedence: the toggle state gives white, otherwise the highlight gives the normal
    // text colour, otherwise the dim one. The pressed flag never matters.
    const struct { bool on, highlighted, down; juce::Colour colour; } cases[] {
        { true, true, false, juce::Colours::white },       // on wins over the highlight
        { true, true, true, juce::Colours::white },
        { true, false, false, juce::Colours::white },
        { false, true, false, qnk::colours::text },
        { false, true, true, qnk::colours::text },
        { false, false, false, qnk::colours::textDim },
        { false, false, true, qnk::colours::textDim },     // being held down changes nothing
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "on " << c.on << " highlighted " << c.highlighted << " down " << c.down);
        button.setToggleState (c.on, juce::dontSendNotification);
        Canvas canvas (80, 24);
        look.drawButtonText (canvas.g, button, c.highlighted, c.down);

        const auto glyphs = glyphsOf (canvas);
        ASSERT_EQ (glyphs.size(), 5u);
        for (const auto& glyph : glyphs)
        {
            EXPECT_EQ (glyph.colour, c.colour);
            EXPECT_FLOAT_EQ (glyph.font.getHeight(), 12.0f);
            EXPECT_EQ (glyph.font.getTypefacePtr(), tvk::fonts::getTypeface (tvk::fonts::semiBold));
        }

        // Centred horizontally: the first glyph starts at (80 − text width) / 2, within 0.6 px.
        EXPECT_NEAR (glyphs.front().bounds.getX(), (80.0f - textWidth) * 0.5f, 0.6f);
    }
}

TEST (EditorLook, BackgroundColourIsThePalettes)
{
    LexameterEditor::Look look;
    EXPECT_EQ (look.findColour (juce::ResizableWindow::backgroundColourId), qnk::colours::background);
}

TEST (EditorButtons, InfoButtonDrawsARingWithAnI)
{
    for (const auto highlighted : { false, true })
    {
        SCOPED_TRACE (highlighted);
        LexameterEditor::InfoButton button;
        EXPECT_EQ (button.getName(), "About");
        button.setSize (24, 24);
        Canvas canvas (24, 24);
        // The ring is one stroked path and the "i" is one glyph; both take the dim colour, or the
        // text colour when highlighted.
        button.paintButton (canvas.g, highlighted, false);

        const auto colour = highlighted ? qnk::colours::text : qnk::colours::textDim;
        const auto paths = canvas.renderer.paths();
        ASSERT_EQ (paths.size(), 1u);
        EXPECT_EQ (paths[0].colour, colour);
        EXPECT_NEAR (paths[0].bounds.getX(), 1.0f, 0.05f);           // 20.8 circle at 1.6, 1.2 px line
        EXPECT_NEAR (paths[0].bounds.getWidth(), 22.0f, 0.05f);
        EXPECT_NEAR (paths[0].bounds.getY(), 1.0f, 0.05f);

        const auto glyphs = glyphsOf (canvas);
        ASSERT_EQ (glyphs.size(), 1u);
        EXPECT_EQ (glyphs[0].colour, colour);
        // The canvas centre must be covered, which shows the glyph is actually placed inside the
        // ring.
        EXPECT_EQ (canvas.image.getPixelAt (12, 12).getAlpha() > 0, true);   // the i's stem
    }
}

TEST (EditorButtons, R88SwitchTrackKnobAndLabel)
{
    LexameterEditor::R88Switch button;
    EXPECT_EQ (button.getName(), "R-88 Settings");
    EXPECT_TRUE (button.getClickingTogglesState());
    button.setSize (140, 26);

    // The track is 30 × 16 px at x 0. The 12 px knob is centred at x 8 when off and x 22 when on,
    // 8 px in from either end, and changes colour only with the toggle. The label brightens with
    // either the toggle or the highlight.
    const struct { bool on, highlighted; juce::Colour track, knob, label; float knobX; } cases[] {
        { false, false, qnk::colours::track, qnk::colours::textDim, qnk::colours::textDim, 8.0f },
        { false, true, qnk::colours::track, qnk::colours::textDim, qnk::colours::text, 8.0f },
        { true, false, juce::Colour (0xff1d3b39), Lexameter::colours::tealLight, qnk::colours::text, 22.0f },
        { true, true, juce::Colour (0xff1d3b39), Lexameter::colours::tealLight, qnk::colours::text, 22.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "on " << c.on << " highlighted " << c.highlighted);
        button.setToggleState (c.on, juce::dontSendNotification);
        Canvas canvas (140, 26);
        button.paintButton (canvas.g, c.highlighted, false);

        const auto paths = canvas.renderer.paths();
        ASSERT_EQ (paths.size(), 2u);
        EXPECT_EQ (paths[0].colour, c.track);
        // The track is centred vertically: (26 − 16) / 2 = 5.
        EXPECT_EQ (paths[0].bounds, juce::Rectangle<float> (0.0f, 5.0f, 30.0f, 16.0f));
        EXPECT_EQ (paths[1].colour, c.knob);
        // The knob's centre is 6 px from its left edge; its top at 7 puts the centre on row 13,
        // the track's middle.
        EXPECT_EQ (paths[1].bounds, juce::Rectangle<float> (c.knobX - 6.0f, 7.0f, 12.0f, 12.0f));
        EXPECT_EQ (canvas.image.getPixelAt ((int) c.knobX, 13), c.knob);

        // "R-88 settings" with a small s: twelve glyphs (the blank draws none) from x 38.
        const auto glyphs = glyphsOf (canvas);
        ASSERT_EQ (glyphs.size(), 12u);
        EXPECT_NEAR (glyphs.front().bounds.getX(), 38.0f, 1.0f);
        for (const auto& glyph : glyphs)
            EXPECT_EQ (glyph.colour, c.label);

        juce::Array<int> small, capital;
        juce::Array<float> offsets;
        // Looks up the glyph numbers of lower-case and capital s in the label's font, so the fifth
        // drawn glyph can be checked against both.
        tvk::fonts::uiFont (12.0f, tvk::fonts::semiBold).getGlyphPositions ("s", small, offsets);
        tvk::fonts::uiFont (12.0f, tvk::fonts::semiBold).getGlyphPositions ("S", capital, offsets);
        EXPECT_EQ (glyphs[4].glyph, small[0]);
        EXPECT_NE (glyphs[4].glyph, capital[0]);
    }
}

TEST (EditorButtons, NarrowSwitchesKeepTheTrackInPlace)
{
    // The track's x is (width − 30) / 2 while the switch is narrower than the track (0 gives −15
    // and 20 gives −5), and 0 once it is wider. The label never starts before the switch's own
    // width.
    const struct { int width, height; float trackX, labelX; } cases[] {
        { 20, 26, -5.0f, 20.0f },
        { 34, 26, 0.0f, 34.0f },
        { 0, 0, -15.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        LexameterEditor::R88Switch button;
        button.setSize (c.width, c.height);
        // The canvas is kept at least 1 × 1, so the zero-sized button still has an image to draw
        // into.
        Canvas canvas (juce::jmax (c.width, 1), juce::jmax (c.height, 1));
        button.paintButton (canvas.g, false, false);

        const auto paths = canvas.renderer.paths();
        ASSERT_GE (paths.size(), 1u);
        EXPECT_FLOAT_EQ (paths[0].bounds.getX(), c.trackX);
        // The track stays vertically centred even at height 0, where (0 − 16) / 2 puts it at −8.
        EXPECT_FLOAT_EQ (paths[0].bounds.getY(), ((float) c.height - 16.0f) * 0.5f);
        for (const auto& glyph : glyphsOf (canvas))
            EXPECT_GE (glyph.bounds.getX(), c.labelX - 0.5f);
    }
}

//==============================================================================
TEST_F (R88PreferenceTest, InstalledWhenAnyCandidateExists)
{
    // Three places count: usr/lib/vst3 and usr/local/lib/vst3 under the system root, and .vst3
    // under home. The entry must be named exactly R-88.vst3, either as a folder or as a plain
    // file.
    const struct { const char* base; const char* path; bool folder; bool installed; } cases[] {
        { "", "", false, false },
        { "root", "usr/lib/vst3/R-88.vst3", true, true },
        { "root", "usr/lib/vst3/R-88.vst3", false, true },              // a plain file counts too
        { "root", "usr/local/lib/vst3/R-88.vst3", true, true },
        { "home", ".vst3/R-88.vst3", true, true },
        { "home", ".vst3/R-88.vst3", false, true },
        { "root", "usr/lib/vst3/r-88.vst3", true, false },              // names are case-sensitive
        { "root", "usr/lib/vst3/R-88", true, false },
        { "root", "usr/lib/vst3/R-88.vst3x", true, false },
        { "home", "vst3/R-88.vst3", true, false },
        { "home", "usr/lib/vst3/R-88.vst3", true, false },              // system paths only under the root
        { "root", ".vst3/R-88.vst3", true, false },                     // and the user's only under home
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.base) + "/" + c.path + (c.folder ? " folder" : " file"));
        // Fresh roots for every case, so a file made by one case cannot satisfy the next.
        TemporaryFolder systemRoot, home;

        if (juce::String (c.path).isNotEmpty())
        {
            const auto target = (juce::String (c.base) == "root" ? systemRoot : home).getFile (c.path);
            ASSERT_TRUE (c.folder ? target.createDirectory().wasOk() : target.create().wasOk());
        }

        EXPECT_EQ (LexameterEditor::isR88Installed (systemRoot.get(), home.get()), c.installed);
    }
}

TEST_F (R88PreferenceTest, UnknownFoldersAreNotSearched)
{
    // Default-constructed File objects as roots give false rather than searching elsewhere, and
    // each root is checked independently.
    EXPECT_FALSE (LexameterEditor::isR88Installed (juce::File(), juce::File()));

    ASSERT_TRUE (otherHome.getFile (".vst3/R-88.vst3").createDirectory().wasOk());
    EXPECT_TRUE (LexameterEditor::isR88Installed (juce::File(), otherHome.get()));
}

TEST_F (R88PreferenceTest, TheUsualFormLooksInTheUsersHome)
{
    ASSERT_TRUE (IsolatedSettings::home.getChildFile (".vst3/R-88.vst3").createDirectory().wasOk());
    // The argument-free forms use the real home, here the isolated one, which holds the R-88
    // folder just created.
    EXPECT_TRUE (LexameterEditor::isR88Installed());
    EXPECT_TRUE (LexameterEditor::readR88Preference());
}

TEST_F (R88PreferenceTest, WithoutAStoredValueTheDefaultFollowsTheInstall)
{
    // With no stored value, reading returns whether R-88 is installed and writes nothing back: the
    // install can appear and disappear, and the answer follows it.
    EXPECT_FALSE (LexameterEditor::readR88Preference (root.get(), otherHome.get()));

    ASSERT_TRUE (root.getFile ("usr/lib/vst3/R-88.vst3").createDirectory().wasOk());
    EXPECT_TRUE (LexameterEditor::readR88Preference (root.get(), otherHome.get()));

    ASSERT_TRUE (root.getFile ("usr/lib/vst3/R-88.vst3").deleteRecursively());
    EXPECT_FALSE (LexameterEditor::readR88Preference (root.get(), otherHome.get()));
    EXPECT_FALSE (storedOnDisk().has_value());
}

TEST_F (R88PreferenceTest, WritingSavesAtOnceAndWinsOverTheInstall)
{
    ASSERT_TRUE (root.getFile ("usr/local/lib/vst3/R-88.vst3").createDirectory().wasOk());
    ASSERT_TRUE (LexameterEditor::readR88Preference (root.get(), otherHome.get()));

    // Writing saves at once: another reader sees the value on disk without an explicit save,
    // stored as "0" or "1".
    LexameterEditor::writeR88Preference (false);
    EXPECT_EQ (storedOnDisk(), std::optional<bool> (false));
    EXPECT_EQ (tvk::settings::getUserSettings()->getValue (preferenceKey), "0");
    EXPECT_FALSE (LexameterEditor::readR88Preference (root.get(), otherHome.get()));

    LexameterEditor::writeR88Preference (true);
    EXPECT_EQ (storedOnDisk(), std::optional<bool> (true));

    ASSERT_TRUE (root.getFile ("usr/local/lib/vst3/R-88.vst3").deleteRecursively());
    // A stored true survives the install being removed, just as a stored false overrode it being
    // present.
    EXPECT_TRUE (LexameterEditor::readR88Preference (root.get(), otherHome.get()));
}

TEST_F (R88PreferenceTest, OtherKeysInTheSharedFileSurvive)
{
    auto* settings = tvk::settings::getUserSettings();
    // Another product's key saved first must still be in the file after the R-88 preference is
    // written.
    settings->setValue ("volume.OtherProduct", 7);
    settings->saveIfNeeded();

    LexameterEditor::writeR88Preference (true);

    const std::unique_ptr<juce::PropertiesFile> file (tvk::settings::createPropertiesFile());
    EXPECT_EQ (file->getIntValue ("volume.OtherProduct"), 7);
    EXPECT_TRUE (file->getBoolValue (preferenceKey));
    // The key is removed again so later tests do not find it in the shared settings.
    settings->removeValue ("volume.OtherProduct");
}

} // namespace
