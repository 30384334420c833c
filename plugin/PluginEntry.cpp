#include "JuceXErrorFilter.h"
#include "LexameterProcessor.h"

namespace
{
    /** Lives as long as the module: its destructor runs when the host unloads the plug-in, so
        that no X error handler is left pointing into unloaded code. */
    struct ModuleXErrorFilter
    {
        ~ModuleXErrorFilter() { Lexameter::JuceXErrorFilter::remove(); }
    };

    ModuleXErrorFilter moduleXErrorFilter;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Before any window: the host's X error handler would end the host on an error raised by
    // JUCE's connection.
    Lexameter::JuceXErrorFilter::install();
    return new LexameterProcessor();
}
