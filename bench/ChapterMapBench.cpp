// Times the chapter map at 902 × 120 with a two-hour history of 1024 bins and 100 peak events
// (64 stored), drawn by JUCE's software renderer: building the level image, a repaint with
// unchanged inputs (two cached images and the overlay) and a repaint after the mouse moved.
//
//   taskset -c 0 ChapterMapBench [repetitions, default 300]
#include "BenchTiming.h"
#include "ChapterMap.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
    // The map's logical size in pixels; at scale 2 the target image is 1804 × 240.
    constexpr int width = 902, height = 120;

    /** Speech-like levels: phrases around −20 dB with short pauses near −65 dB. */
    std::shared_ptr<Lexameter::History> twoHourHistory()
    {
        auto history = std::make_shared<Lexameter::History>();
        juce::Random random (1);
        history->numBins = Lexameter::History::maxBins;
        // Spreads two hours over every bin; with the 1024 bins the header names, each bin covers
        // about 7.03 s.
        history->binSeconds = 7200.0 / Lexameter::History::maxBins;

        for (int i = 0; i < history->numBins; ++i)
        {
            // About one bin in ten is a pause between −65 and −62 dB; the rest sit between −24 and
            // −16 dB.
            const auto pause = random.nextInt (10) == 0;
            const auto levelDb = pause ? -65.0f + 3.0f * random.nextFloat() : -24.0f + 8.0f * random.nextFloat();
            // Power is stored as a linear power ratio: −20 dB gives 10^−2 = 0.01.
            history->power[i] = std::pow (10.0f, levelDb / 10.0f);
            // Peaks sit 12 to 16 dB above the level and are stored as amplitude: −20 dB plus 14
            // gives −6 dB, about 0.50.
            history->peak[i] = std::pow (10.0f, (levelDb + 12.0f + 4.0f * random.nextFloat()) / 20.0f);
        }

        history->eventsTotal = 100;
        history->numEvents = Lexameter::History::maxEvents;
        for (int i = 0; i < history->numEvents; ++i)
        {
            // One event per equal slot of the two hours, jittered inside it, so the times rise and
            // stay under 7200 s; with 64 slots of 112.5 s, event 10 falls between 1125 and 1237.5
            // s.
            history->eventSeconds[i] = 7200.0f * ((float) i + random.nextFloat()) / (float) history->numEvents;
            // Event peaks lie between −2.9 and +0.6 dB, an amplitude of about 0.72 to 1.07.
            history->eventPeak[i] = std::pow (10.0f, (-2.9f + 3.5f * random.nextFloat()) / 20.0f);
        }

        return history;
    }

    using bench::Figures;

    void print (const char* what, Figures f, double targetMs)
    {
        // Best and median are in microseconds, so the millisecond target is scaled to match.
        std::printf ("%-46s %10.1f %10.1f %12.1f\n", what, f.best, f.median, targetMs * 1000.0);
    }
}

int main (int argc, char** argv)
{
    const auto repetitions = argc > 1 ? std::max (10, std::atoi (argv[1])) : 300;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    LexameterEditor::ChapterMap map;
    map.setSize (width, height);

    Lexameter::PassResult result;
    result.measurement.kind = Lexameter::Measurement::exported;
    result.measurement.finished = true;
    result.measurement.seconds = 7200.0f;
    result.measurement.rms = -20.0f;
    result.measurement.head = 1.2f;
    result.measurement.tail = 3.0f;
    result.measurement.startSeconds = 12.0f;
    result.history = twoHourHistory();
    map.setResult (result, -1.0f, false);

    std::printf ("chapter map %d x %d, 1024 bins over 2 h, 100 events (64 stored), software renderer\n", width, height);
    std::printf ("%d repetitions; microseconds per call\n\n", repetitions);
    std::printf ("%-46s %10s %10s %12s\n", "operation", "best", "median", "target");

    for (const auto scale : { 1.0f, 2.0f })
    {
        juce::Image target (juce::Image::RGB, juce::roundToInt (width * scale), juce::roundToInt (height * scale), true);
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        // This untimed paint lets the map build what it keeps at this scale before any row is
        // timed.
        map.paint (g);
        std::printf ("-- physical pixel scale %.1f\n", (double) scale);

        const auto nothing = [] {};
        print ("level image built (fresh image, drawn)", bench::timeCalls (repetitions, nothing, [&]
        {
            // A fresh image on each call, so the row includes allocating and clearing one the size
            // of the target.
            juce::Image image (juce::Image::ARGB, target.getWidth(), target.getHeight(), true);
            juce::Graphics ig (image);
            ig.addTransform (juce::AffineTransform::scale (scale));
            map.drawLevel (ig);
        }), 5.0);

        // Clearing levelImage before each paint, untimed, makes every timed paint rebuild it.
        print ("repaint that rebuilds the level image", bench::timeCalls (repetitions, [&] { map.levelImage = {}; },
                                                               [&] { map.paint (g); }), 5.0);

        // Ends any hover first, so the unchanged-inputs row paints without a readout.
        map.mouseExit (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0,
                                         &map, &map, {}, {}, {}, 1, false));
        print ("repaint, unchanged inputs", bench::timeCalls (repetitions, nothing, [&] { map.paint (g); }), 1.0);

        int x = 20;
        print ("repaint after a mouse move (hover readout)", bench::timeCalls (repetitions, [&]
        {
            // Steps x by 37 and wraps it into 20..879: from 20 it goes to 77, then 134, so each
            // untimed move lands somewhere new.
            x = 20 + (x + 37) % 860;
            const juce::Point<float> at ((float) x, 60.0f);
            map.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0, 0, 0, 0,
                                             &map, &map, {}, at, {}, 1, false));
        }, [&] { map.paint (g); }), 1.0);

        map.mouseExit (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0,
                                         &map, &map, {}, {}, {}, 1, false));
    }

    return 0;
}
