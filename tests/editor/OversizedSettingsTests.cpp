#include "EditorHarness.h"
#include "TestSignals.h"
#include "TvkSettings.h"

#include <cstdlib>

namespace
{

using namespace Lexameter::test;

// A 50 MB shared settings file of 500,000 entries that stores the R-88 wording as on. It is written
// by the test itself, before anything in this program has made the shared settings object.
struct HugeSettingsFile
{
    TemporaryFolder folder;
    juce::MemoryBlock bytes;
    juce::File file;

    HugeSettingsFile()
    {
        setenv ("HOME", folder.getFile ("home").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", folder.getFile ("config").getFullPathName().toRawUTF8(), 1);

        juce::MemoryOutputStream out;
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
            << "  <VALUE name=\"showR88.Lexameter\" val=\"1\"/>\n";
        for (int i = 0; i < 500'000; ++i)
            out << "  <VALUE name=\"window" << i << ".OtherProduct\" val=\"a value of " << i
                << " kept by another of the maker's products\"/>\n";
        out << "</PROPERTIES>\n";
        bytes = out.getMemoryBlock();
        file = tvk::settings::getSettingsFile();
    }
};

TEST (OversizedSettings, TheEditorOpensWithTheDefaultAndTheSwitchWorksWithoutTouchingTheFile)
{
    HugeSettingsFile huge;
    ASSERT_TRUE (huge.file.isAChildOf (huge.folder.get()));
    huge.file.getParentDirectory().createDirectory();
    ASSERT_TRUE (huge.file.replaceWithData (huge.bytes.getData(), huge.bytes.getSize()));
    ASSERT_GT (huge.file.getSize(), 50'000'000);

    // Read, the file would turn the wording on (and reading its entries would take minutes).
    EditorHarness h (true);
    auto& e = h.open();
    ASSERT_FALSE (LexameterEditor::isR88Installed());
    EXPECT_FALSE (e.showR88);
    EXPECT_FALSE (e.r88Switch.getToggleState());

    e.r88Switch.triggerClick();
    EditorHarness::deliverMessages();
    EXPECT_TRUE (e.showR88);
    EXPECT_TRUE (LexameterEditor::readR88Preference());

    tvk::settings::getUserSettings()->saveIfNeeded();
    h.editor.reset();

    juce::MemoryBlock after;
    ASSERT_TRUE (huge.file.loadFileAsData (after));
    EXPECT_TRUE (after == huge.bytes);
}

} // namespace
