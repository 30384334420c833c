#include "CommandLine.h"
#include "LexameterProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class LexameterApp : public juce::JUCEApplication
{
public:
    class Window : public juce::DocumentWindow
    {
    public:
        explicit Window (LexameterProcessor& processor)
            : DocumentWindow ("Lexameter", juce::Colour (0xff000000),
                              DocumentWindow::minimiseButton | DocumentWindow::closeButton, true)
        {
            setUsingNativeTitleBar (true);
            setContentOwned (processor.createEditorIfNeeded(), true);
            setResizable (false, false);
            centreWithSize (getWidth(), getHeight());
            setVisible (true);
        }

        void closeButtonPressed() override
        {
            juce::JUCEApplication::getInstance()->systemRequestedQuit();
        }
    };

    ~LexameterApp() override
    {
        mainWindow.reset();
        processor.reset();
    }

    const juce::String getApplicationName() override    { return "Lexameter"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override          { return false; }

    void initialise (const juce::String& commandLine) override
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<LexameterProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        mainWindow = std::make_unique<Window> (*processor);
        openFilesFromCommandLine (commandLine);
    }

    void shutdown() override
    {
        mainWindow.reset();
        processor.reset();
    }

    void anotherInstanceStarted (const juce::String& commandLine) override
    {
        openFilesFromCommandLine (commandLine);
    }

    void systemRequestedQuit() override { quit(); }

    void openFilesFromCommandLine (const juce::String& commandLine)
    {
        const auto paths = Lexameter::getPathsFromCommandLine (commandLine);
        if (paths.isEmpty() || mainWindow == nullptr)
            return;

        processor->fileBatch.addFiles (Lexameter::findAudioFiles (paths));
    }

private:
    std::unique_ptr<LexameterProcessor> processor;
    std::unique_ptr<Window> mainWindow;
};

START_JUCE_APPLICATION (LexameterApp)
