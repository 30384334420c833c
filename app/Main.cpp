#include "LexameterProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{

class MainWindow : public juce::DocumentWindow
{
public:
    explicit MainWindow (LexameterProcessor& processor)
        : DocumentWindow ("Lexameter", juce::Colours::black, DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (processor.createEditor(), true);
        setResizable (true, false);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
    }

    void closeButtonPressed() override
    {
        juce::JUCEApplication::getInstance()->systemRequestedQuit();
    }
};

class LexameterApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Lexameter"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String&) override
    {
        processor = std::make_unique<LexameterProcessor>();
        window = std::make_unique<MainWindow> (*processor);
    }

    void shutdown() override
    {
        window.reset();
        processor.reset();
    }

    void systemRequestedQuit() override { quit(); }

private:
    std::unique_ptr<LexameterProcessor> processor;
    std::unique_ptr<MainWindow> window;
};

} // namespace

START_JUCE_APPLICATION (LexameterApp)
