#include "LexameterEditor.h"

#include "AudioFileSearch.h"
#include "LexameterProcessor.h"
#include "panels/FilesPanel.h"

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
    for (const auto& path : paths)
    {
        const juce::File f (path);

        if (f.isDirectory() || Lexameter::hasAudioExtension (f))
            return true;
    }

    return false;
}

void LexameterEditor::fileDragEnter (const juce::StringArray&, int, int)
{
    dragHover = true;
    repaintArea (getLocalBounds());
}

void LexameterEditor::fileDragExit (const juce::StringArray&)
{
    dragHover = false;
    repaintArea (getLocalBounds());
}

void LexameterEditor::filesDropped (const juce::StringArray& paths, int, int)
{
    dragHover = false;

    if (filesPanel != nullptr)
        showFilesPanel (false);

    addFiles (paths);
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
