#include "AppIcon.h"
#include "CommandLine.h"
#include "InstanceHandOver.h"
#include "LexameterEditor.h"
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
            setIcon (Lexameter::createAppIcon (256));
            setContentOwned (processor.createEditorIfNeeded(), true);
            setResizable (false, false);
            centreWithSize (getWidth(), getHeight());
            setVisible (true);

            // The editor steps through the files with the arrow keys.
            if (auto* content = getContentComponent())
                content->grabKeyboardFocus();
        }

        /** The editor shown in the window. */
        LexameterEditor* getEditor() const
        {
            return dynamic_cast<LexameterEditor*> (getContentComponent());
        }

        void closeButtonPressed() override
        {
            juce::JUCEApplication::getInstance()->systemRequestedQuit();
        }
    };

    ~LexameterApp() override
    {
        handOver.reset();
        mainWindow.reset();
        processor.reset();
    }

    const juce::String getApplicationName() override    { return "Lexameter"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
   #if JUCE_LINUX
    // JUCE cannot pass a command line between instances here; InstanceHandOver does it instead.
    bool moreThanOneInstanceAllowed() override          { return true; }
   #else
    bool moreThanOneInstanceAllowed() override          { return false; }
   #endif

    void initialise (const juce::String& commandLine) override
    {
       #if JUCE_LINUX
        if (! becomeTheOneInstance())
        {
            quit();
            return;
        }
       #endif

        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<LexameterProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        mainWindow = std::make_unique<Window> (*processor);
        openFilesFromCommandLine (commandLine);
    }

    void shutdown() override
    {
        handOver.reset();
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

        if (auto* editor = mainWindow->getEditor())
            editor->addFiles (paths);
    }

private:
    /** False when the command line went to an instance that already runs; otherwise this
        instance listens for later launches (or, if the hand-over folder is unusable, runs alone). */
    bool becomeTheOneInstance()
    {
        handOver = std::make_unique<Lexameter::InstanceHandOver> (
            Lexameter::InstanceHandOver::getDefaultFolder(),
            [] (const juce::String& text)
            {
                juce::MessageManager::callAsync ([text]
                {
                    // The application may have ended while the message was on its way.
                    if (auto* app = dynamic_cast<LexameterApp*> (juce::JUCEApplication::getInstance()))
                        app->anotherInstanceStarted (text);
                });
            });

        const auto outcome = handOver->handOverOrListen (getCommandLineParameters());
        if (outcome == Lexameter::InstanceHandOver::Outcome::handedOver)
        {
            handOver.reset();
            return false;
        }

        if (outcome == Lexameter::InstanceHandOver::Outcome::failed)
        {
            DBG ("Could not use " << handOver->getSocketFile().getFullPathName() << " to pass on command lines");
            handOver.reset();
        }
        return true;
    }

    std::unique_ptr<LexameterProcessor> processor;
    std::unique_ptr<Window> mainWindow;
    std::unique_ptr<Lexameter::InstanceHandOver> handOver; // Linux only: passes later launches' command lines here
};

START_JUCE_APPLICATION (LexameterApp)
