// Feeds arbitrary bytes to the plug-in's state reader. The first byte chooses whether the rest
// is handed over raw or as XML text inside the framework's binary envelope, so that the fuzzer
// reaches the document reader as well as the envelope. Whatever comes in, the stored record
// must stay drawable, and writing and reading it again must give the same state.
#include "LexameterProcessor.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
    void check (bool condition)
    {
        if (! condition)
            std::abort();
    }

    bool drawable (float level)     { return std::isfinite (level); }

    void checkRecord (const Lexameter::PassResult& r)
    {
        for (const auto v : r.measurement.toFloats())
            check (std::isfinite (v));

        if (const auto* h = r.history.get())
        {
            check (std::isfinite (h->binSeconds) && h->binSeconds > 0.0);
            check (h->numBins >= 0 && h->numBins <= Lexameter::History::maxBins);
            check (h->numEvents >= 0 && h->numEvents <= Lexameter::History::maxEvents);
            check (h->eventsTotal >= h->numEvents);

            for (int i = 0; i < h->numBins; ++i)
                check (drawable (h->power[i]) && drawable (h->peak[i]));

            for (int i = 0; i < h->numEvents; ++i)
                check (drawable (h->eventSeconds[i]) && drawable (h->eventPeak[i]));
        }
    }

    LexameterProcessor& getProcessor()
    {
        static juce::ScopedJuceInitialiser_GUI juceInitialiser;
        static LexameterProcessor processor;
        return processor;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = getProcessor();
    juce::MemoryBlock input;

    if (size > 0 && (data[0] & 1) != 0)
    {
        const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data + 1), (int) size - 1);
        const auto length = (uint32_t) text.getNumBytesAsUTF8() + 1;
        input.append ("VC2!", 4);
        input.append (&length, 4);
        input.append (text.toRawUTF8(), length);
    }
    else if (size > 0)
    {
        input.append (data + 1, size - 1);
    }

    processor.setStateInformation (input.getData(), (int) input.getSize());
    const auto stored = processor.getStoredLastExport();
    checkRecord (stored);
    checkRecord (processor.lastExport);

    juce::MemoryBlock first, second;
    processor.getStateInformation (first);
    processor.setStateInformation (first.getData(), (int) first.getSize());
    checkRecord (processor.getStoredLastExport());
    processor.getStateInformation (second);
    check (first == second);

    return 0;
}
