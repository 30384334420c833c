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
        // Kept to the end of the process: the framework's own statics go before ours would.
        static auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
        static auto* processor = new LexameterProcessor();
        juce::ignoreUnused (juceInitialiser);
        return *processor;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = getProcessor();
    juce::MemoryBlock input;

    if (size > 0 && (data[0] & 1) != 0)
    {
        // The framework's envelope: magic number, text length with its terminating zero, text.
        const auto length = (uint32_t) size;
        input.append ("VC2!", 4);
        input.append (&length, 4);
        input.append (data + 1, size - 1);
        input.append ("", 1);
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
