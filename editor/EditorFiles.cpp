#include "LexameterEditor.h"

#include "AudioFileSearch.h"
#include "DroppedNames.h"
#include "LexameterProcessor.h"
#include "panels/FilesPanel.h"

#include <iostream>

void LexameterEditor::addFiles (const juce::StringArray& paths)
{
    auto& batch = audioProcessor.fileBatch;
    const int firstNew = batch.addFiles (Lexameter::findAudioFiles (paths));

    // The counter is read before the copy: a check finishing in between is then copied again by
    // the next tick instead of being lost.
    const int counter = batch.changeCounter.load();
    entries = batch.getSnapshot();
    seenBatchChangeCounter = counter;

    selectFile (firstNew >= 0 ? firstNew : selectedFile);

    if (filesPanel != nullptr)
        filesPanel->setEntries (entries, selectedFile);
}

bool LexameterEditor::isInterestedInFileDrag (const juce::StringArray& paths)
{
    // A name that cannot be opened but ends in an audio extension is taken, so that the drop can
    // say why it was left out.
    const auto holdsSomethingToCheck = [] (const juce::StringArray& names)
    {
        return Lexameter::DroppedNames (names).holdsSomethingToCheck();
    };

    if (fileDragWatch.judgeOnce (paths, holdsSomethingToCheck))
        return true;

    // Once refused, JUCE's peer would not ask again while the pointer stays over this component,
    // in this drag or any later one.
    fileDragWatch.dragRefused (paths);
    return false;
}

void LexameterEditor::fileDragEnter (const juce::StringArray& paths, int, int)
{
    fileDragWatch.dragSeen (paths);
    showDragHover (true);
}

void LexameterEditor::fileDragMove (const juce::StringArray& paths, int, int)
{
    fileDragWatch.dragSeen (paths);
}

void LexameterEditor::fileDragExit (const juce::StringArray&)
{
    fileDragWatch.dragEnded();
    showDragHover (false);
}

void LexameterEditor::filesDropped (const juce::StringArray& paths, int, int)
{
    fileDragWatch.dragEnded();
    showDragHover (false);

    const Lexameter::DroppedNames names (paths);

    for (const auto& refusal : names.getRefusals())
        std::cerr << refusal << std::endl;

    if (! names.holdsUsableToCheck())
        return;

    if (filesPanel != nullptr)
        showFilesPanel (false);

    addFiles (names.getUsable());
}

void LexameterEditor::showDragHover (bool show)
{
    if (dragHover == show)
        return;

    dragHover = show;
    repaintArea (getLocalBounds());
}

void LexameterEditor::allFilesClicked()
{
    // With the Files overlay open this comes from its own "Add files..." button: it must not
    // replace the overlay whose click is running, and adding is what was asked for.
    if (entries.empty() || filesPanel != nullptr)
        openFileChooser();
    else
        showFilesPanel (true);
}

void LexameterEditor::openFileChooser()
{
    // On Linux the desktop's dialogs (zenity, kdialog) offer files or folders, never both at
    // once: JUCE's own browser takes both, several at a time.
   #if JUCE_LINUX
    constexpr bool useNativeDialog = false;
   #else
    constexpr bool useNativeDialog = true;
   #endif

    fileChooser = std::make_unique<juce::FileChooser> ("Choose chapters to check", juce::File(),
                                                       "*.wav;*.mp3;*.aif;*.aiff;*.flac", useNativeDialog);

    const auto chooserFlags = juce::FileBrowserComponent::openMode
                     | juce::FileBrowserComponent::canSelectFiles
                     | juce::FileBrowserComponent::canSelectDirectories
                     | juce::FileBrowserComponent::canSelectMultipleItems;

    juce::Component::SafePointer<LexameterEditor> safeThis (this);

    fileChooser->launchAsync (chooserFlags, [safeThis] (const juce::FileChooser& chooser)
    {
        if (auto* editor = safeThis.getComponent())
        {
            juce::StringArray paths;

            for (const auto& f : chooser.getResults())
                paths.add (f.getFullPathName());

            editor->addFiles (paths);
        }
    });
}

void LexameterEditor::clearClicked()
{
    if (filesMode)
    {
        audioProcessor.fileBatch.clear();
        selectedFile = 0;
        seenBatchChangeCounter = -1;
        timerCallback();
    }
    else
    {
        audioProcessor.clearResults();
    }
}

void LexameterEditor::runAsync (juce::Component::SafePointer<LexameterEditor> editor,
                                std::function<void (LexameterEditor&)> f)
{
    juce::MessageManager::callAsync ([editor, f = std::move (f)]
    {
        if (auto* e = editor.getComponent())
            f (*e);
    });
}
