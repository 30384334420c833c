#include "EditorHarness.h"
#include "TestSignals.h"
#include "TvkSettings.h"

#include <cstdlib>

namespace
{

using namespace Lexameter::test;

// A shared settings file one byte over the bound, of entries, that stores the R-88 wording as on.
// It is written by the test itself, before anything in this program has made the shared settings
// object.
struct OversizedSettingsFile
{
    TemporaryFolder folder;
    juce::MemoryBlock bytes;
    juce::File file;

    OversizedSettingsFile()
    {
        setenv ("HOME", folder.getFile ("home").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", folder.getFile ("config").getFullPathName().toRawUTF8(), 1);

        const auto size = (size_t) tvk::settings::maxFileBytes + 1;
        const juce::String closing ("</PROPERTIES>\n");
        juce::MemoryOutputStream out;
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
            << "  <VALUE name=\"showR88.Lexameter\" val=\"1\"/>\n";
        for (int i = 0; out.getDataSize() + 100 + (size_t) closing.length() < size; ++i)
            out << "  <VALUE name=\"window" << i << ".OtherProduct\" val=\"kept by another product\"/>\n";
        while (out.getDataSize() + (size_t) closing.length() < size)
            out << " ";
        out << closing;
        bytes = out.getMemoryBlock();
        file = tvk::settings::getSettingsFile();
    }
};

TEST (OversizedSettings, TheEditorOpensWithTheDefaultAndTheSwitchWorksWithoutTouchingTheFile)
{
    OversizedSettingsFile oversized;
    ASSERT_TRUE (oversized.file.isAChildOf (oversized.folder.get()));
    oversized.file.getParentDirectory().createDirectory();
    ASSERT_TRUE (oversized.file.replaceWithData (oversized.bytes.getData(), oversized.bytes.getSize()));
    ASSERT_EQ (oversized.file.getSize(), tvk::settings::maxFileBytes + 1);

    // Read, the file would turn the wording on.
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
    ASSERT_TRUE (oversized.file.loadFileAsData (after));
    EXPECT_TRUE (after == oversized.bytes);
}

} // namespace
