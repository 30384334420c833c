/*
 * Builds the plain-text Files report from the panel's entries, advice and countEntries. It opens
 * with a dated heading and one line of counts with the channel layout and sample rates. Then comes
 * a block per entry with its verdict, values, format and the title of each item that does not
 * pass.
 */
#include "FilesPanel.h"

#include "StrictUtf8.h"
#include "TextFormat.h"

juce::String LexameterEditor::FilesPanel::createReport() const
{
    // The overload taking a time gives the same text for the same time and list.
    return createReport (juce::Time::getCurrentTime());
}

juce::String LexameterEditor::FilesPanel::createReport (juce::Time now) const
{
    using Entry = Lexameter::FileBatch::Entry;

    const auto counts = countEntries();

    // A stream rather than a String: appending to a String measures all of it again each time.
    juce::MemoryOutputStream text;

    // %e pads a one-digit day with a space, which trim removes.
    text << "Lexameter report, " << now.formatted ("%e %b %Y").trim() << "\n";

    text << counts.files << (counts.files == 1 ? " file: " : " files: ")
         << counts.pass << " pass, " << counts.toFix << " to fix.";

    if (counts.mono > 0 && counts.stereo > 0)
        text << " Mixed mono (" << counts.mono << ") and stereo (" << counts.stereo << "): ACX wants them all the same.";
    else if (counts.mono + counts.stereo > 0)
        text << (counts.mono > 0 ? " Every file is mono" : " Every file is stereo")
             << (counts.rates.size() == 1 ? ", " + counts.rates[0] + "." : juce::String ("."));

    if (counts.rates.size() >= 2)
        text << " Sample rates differ (" << counts.rates.joinIntoString (", ") << ").";

    text << "\n";

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        text << "\n" << Lexameter::withControlsReplaced (getFileName (entry.path)) << ": ";

        if (entry.state == Entry::unreadable)
        {
            text << "couldn't read it\n";
            continue;
        }

        // An entry without advice reads as still checking, so advice[i] below stays in range.
        if (entry.state != Entry::done || i >= advice.size())
        {
            text << "still checking\n";
            continue;
        }

        const auto& m = entry.measurement;
        const int failed = advice[i].countFailedChecks();

        text << (failed == 0 ? juce::String ("PASS") : juce::String (failed) + " TO FIX") << "\n";
        text << "  " << formatLength (m.seconds)
             << ", level " << Lexameter::formatSignedDb (m.rms)
             << ", peak " << Lexameter::formatSignedDb (m.peak)
             << ", noise " << (m.noiseGated ? juce::String ("silent") : Lexameter::formatSignedDb (m.noise)) << "\n";
        text << "  " << entry.info.getDescription() << "\n";

        // Passing items are left out; toFix ones are labelled Fix, notes Advice.
        for (const auto& item : advice[i].items)
            if (item.severity != Lexameter::Advice::passes)
                text << (item.severity == Lexameter::Advice::toFix ? "  Fix: " : "  Advice: ") << item.title << "\n";
    }

    text << "\nChecked against ACX's published audio requirements. ACX's reviewers also listen.\n";
    return text.toUTF8();
}
