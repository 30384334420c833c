// Times the editor's answer to a file drag over its window, which JUCE asks again at every pointer
// move once a drag has been refused: 3,000 scans (.txt files that exist) and 3,000 chapters.
// Run it on one core:
//
//   taskset -c 0 ./DragNamesBench
#include "BenchTiming.h"
#include "DroppedNames.h"
#include "LexameterEditor.h"
#include "LexameterProcessor.h"
#include "TestSignals.h"

#include <cstdio>
#include <memory>

using bench::medianMicroseconds;
using bench::report;

namespace
{
    constexpr int namesPerDrag = 3000;

    juce::StringArray makeNames (const juce::File& folder, const char* extension, bool create)
    {
        juce::StringArray names;
        names.ensureStorageAllocated (namesPerDrag);

        for (int i = 0; i < namesPerDrag; ++i)
        {
            const auto file = folder.getChildFile ("page " + juce::String (i).paddedLeft ('0', 4) + extension);
            if (create)
                file.create();
            names.add (file.getFullPathName());
        }

        return names;
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;
    Lexameter::test::TemporaryFolder folder;
    const auto scans = makeNames (folder.get(), ".txt", true);
    const auto chapters = makeNames (folder.get(), ".wav", false);

    report ("judging 3,000 scans (a stat each)", medianMicroseconds (20, [&]
    {
        (void) Lexameter::DroppedNames (scans).holdsSomethingToCheck();
    }), 20000.0);

    report ("judging 3,000 chapters (names only)", medianMicroseconds (20, [&]
    {
        (void) Lexameter::DroppedNames (chapters).holdsSomethingToCheck();
    }), 20000.0);

    LexameterProcessor processor;
    std::unique_ptr<LexameterEditor> editor (static_cast<LexameterEditor*> (processor.createEditor()));

    // The first ask of a drag judges its names; each pointer move after a refusal asks again.
    (void) editor->isInterestedInFileDrag (scans);
    report ("asked again during a refused drag of 3,000 scans", medianMicroseconds (500, [&]
    {
        (void) editor->isInterestedInFileDrag (scans);
    }), 1000.0);

    editor.reset();
    return 0;
}
