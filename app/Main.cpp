#include "AppIcon.h"
#include "CommandLine.h"
#include "InstanceHandOver.h"
#include "InterruptWatcher.h"
#include "LexameterEditor.h"
#include "LexameterProcessor.h"
#include "WindowDestroyWatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
    // The argument vector exactly as main received it. JUCE is given the program's name alone.
    int launchArgc = 0;
    const char* const* launchArgv = nullptr;
}

class LexameterApp : public juce::JUCEApplication
{
public:
    class Window : public juce::DocumentWindow
    {
    public:
        explicit Window (LexameterProcessor& processor)
            : DocumentWindow ("Lexameter", juce::Colour (0xff000000),
                              DocumentWindow::minimiseButton | DocumentWindow::closeButton, false)
        {
            // Sized and placed before it goes on the desktop: a window made at a default size and
            // resized at once races the window manager, which may apply the requests out of order
            // and leave it at the default size.
            setUsingNativeTitleBar (true);
            setContentOwned (processor.createEditorIfNeeded(), true);
            setResizable (false, false);
            centreWithSize (getWidth(), getHeight());
            addToDesktop();
            setIcon (Lexameter::createAppIcon (256));
            setVisible (true);

            destroyWatcher = std::make_unique<Lexameter::WindowDestroyWatcher> (*this, [this] { closeButtonPressed(); });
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

    private:
        // The editor steps through the files with the arrow keys. No component can take the focus
        // before the window manager activates the window (as at launch); when the activation comes
        // and none had it, JUCE gives the focus to the window itself, where keys go nowhere.
        void focusGained (FocusChangeType) override
        {
            if (auto* content = getContentComponent(); content != nullptr && content->isShowing())
                content->grabKeyboardFocus();
        }

        std::unique_ptr<Lexameter::WindowDestroyWatcher> destroyWatcher;
    };

    ~LexameterApp() override
    {
        interruptWatcher.reset();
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

    void initialise (const juce::String&) override
    {
        const auto arguments = takeArguments();

       #if JUCE_LINUX
        if (! becomeTheOneInstance (arguments))
        {
            quit();
            return;
        }
       #endif

        interruptWatcher = std::make_unique<Lexameter::InterruptWatcher> ([this] { systemRequestedQuit(); });

        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<LexameterProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        mainWindow = std::make_unique<Window> (*processor);
        openFiles (arguments);
    }

    void shutdown() override
    {
        interruptWatcher.reset();
        handOver.reset();
        mainWindow.reset();
        processor.reset();
    }

    // Later launches arrive through the hand-over with their argument vectors, never here.
    void anotherInstanceStarted (const juce::String&) override {}

    /** Every way the program quits comes here: the window's close button, the window destroyed
        by another program, Ctrl+C. Message thread. */
    void systemRequestedQuit() override
    {
        if (quitting)
            return;

        quitting = true;

        // Later launches are turned away before anything else, so that each listens itself. Files
        // already handed over are opened first: their calls are posted before the one that quits.
        const auto stopping = handOver != nullptr
                           && handOver->stopAccepting ([] { juce::MessageManager::callAsync ([] { quit(); }); });
        if (! stopping)
            quit();
    }

    /** Opens the files and folders that a launch named. Message thread. */
    void openFiles (const juce::StringArray& arguments)
    {
        const auto paths = Lexameter::getPathsFromArguments (arguments);
        if (paths.isEmpty() || mainWindow == nullptr)
            return;

        if (auto* editor = mainWindow->getEditor())
            editor->addFiles (paths);
    }

private:
    /** This launch's arguments, each whole as the system passed it, as absolute paths resolved
        against this launch's working folder (a running instance's folder may differ). Names that
        cannot be opened are told on standard error, one line each: one that is not UTF-8 cannot
        be named to the rest of the program (JUCE's getCommandLineParameterArray would decode its
        bytes into a different name without a word), and one where nothing exists is left out. */
    static juce::StringArray takeArguments()
    {
        juce::StringArray notUtf8, missing;
        const auto arguments = Lexameter::readArguments (launchArgc, launchArgv, notUtf8);
        const auto paths = Lexameter::resolveArguments (arguments, Lexameter::getWorkingFolder(), missing);

        for (const auto& described : notUtf8)
            std::cerr << "Lexameter: cannot open \"" << described << "\": the name is not valid UTF-8\n";

        for (const auto& name : missing)
            std::cerr << "Lexameter: cannot open \"" << Lexameter::describeName (name) << "\": no such file or folder\n";

        return paths;
    }

    /** False when the command line went to an instance that already runs; otherwise this
        instance listens for later launches (or, if the hand-over folder is unusable, runs alone). */
    bool becomeTheOneInstance (const juce::StringArray& arguments)
    {
        handOver = std::make_unique<Lexameter::InstanceHandOver> (
            Lexameter::InstanceHandOver::getDefaultFolder(),
            [] (const juce::StringArray& handedOver)
            {
                juce::MessageManager::callAsync ([handedOver]
                {
                    // The application may have ended while the message was on its way.
                    if (auto* app = dynamic_cast<LexameterApp*> (juce::JUCEApplication::getInstance()))
                        app->openFiles (handedOver);
                });
            });

        const auto outcome = handOver->handOverOrListen (arguments);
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
    std::unique_ptr<Lexameter::InstanceHandOver> handOver; // Linux only: passes later launches' arguments here
    std::unique_ptr<Lexameter::InterruptWatcher> interruptWatcher;
    bool quitting = false;
};

JUCE_CREATE_APPLICATION_DEFINE (LexameterApp)

// In place of START_JUCE_APPLICATION's main: before initialise runs, JUCE joins its arguments
// into one string by appends that each copy the whole, tens of seconds for 11,000 paths. It is
// given the program's name alone; takeArguments reads the vector kept here.
int main (int argc, char* argv[])
{
    launchArgc = argc;
    launchArgv = argv;

    const char* programOnly[] = { argc > 0 && argv[0] != nullptr ? argv[0] : "Lexameter", nullptr };
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (1, programOnly);
}
