// Times two pieces of the editor's painting on the software renderer: one repaint of the output
// meter at its 96 x 344 size, and laying out the longest advice that the rules give (found by
// judging a grid of bad measurements) at the advice column's width, plain and as R-88 settings.
// Run it on one core:
//
//   taskset -c 0 build/bench/EditorBlocksBench [repetitions, default 2000]
#include "AdviceList.h"
#include "OutputMeter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace
{
    constexpr int adviceWidth = 852;        // the advice viewport's width less its scroll bar

    // Unlike bench::Figures, median comes first and values are milliseconds, so the braces in time
    // must keep that order.
    struct Figures
    {
        double median, best;                // ms
    };

    // Times each call of work on its own and passes the run's index, so work can vary its input;
    // anything work sets up is timed with it.
    template <typename Work>
    Figures time (int repetitions, Work&& work)
    {
        std::vector<double> ms;
        ms.reserve ((size_t) repetitions);

        for (int i = 0; i < repetitions; ++i)
        {
            const auto t0 = Clock::now();
            work (i);
            ms.push_back (std::chrono::duration<double, std::milli> (Clock::now() - t0).count());
        }

        std::sort (ms.begin(), ms.end());
        // main keeps repetitions at 10 or more, so even repetitions / 10 leaves at least one
        // sample; for an even count the upper middle is taken, e.g. index 100 of 200.
        return { ms[ms.size() / 2], ms.front() };
    }

    // Counts the characters of the summary, the titles and the lines that would be shown, chosen
    // as fill chooses them, so the longest by this count is what gets laid out.
    int textLength (const Lexameter::Advice& advice, bool r88)
    {
        auto length = advice.summary.length();

        for (const auto& item : advice.items)
        {
            length += item.title.length();
            for (const auto& line : (r88 && ! item.r88Lines.isEmpty() ? item.r88Lines : item.lines))
                length += line.length();
        }

        return length;
    }

    // A level map with the most peak events a map keeps, and many more counted.
    std::shared_ptr<Lexameter::History> makeHistory()
    {
        auto history = std::make_shared<Lexameter::History>();
        history->numBins = Lexameter::History::maxBins;
        history->binSeconds = 6.4;

        for (int i = 0; i < Lexameter::History::maxEvents; ++i)
        {
            // Events fall 97.3 s apart from 11 s; with 64 stored, the last is at 97.3 × 63 + 11 =
            // 6140.9 s.
            history->eventSeconds[i] = 97.3f * (float) i + 11.0f;
            history->eventPeak[i] = 0.99f;
        }

        history->numEvents = Lexameter::History::maxEvents;
        // A counted total far above the stored count.
        history->eventsTotal = 4321;
        return history;
    }

    /** The advice with the most text over a grid of failing measurements and file formats. */
    Lexameter::Advice findLongestAdvice (const Lexameter::History& history, bool r88)
    {
        Lexameter::FileInfo mp3;
        mp3.type = Lexameter::FileInfo::mp3;
        mp3.name = "Chapter 01.mp3";
        mp3.sampleRate = 48000.0f;
        mp3.channels = 2;
        mp3.kbpsMin = 64;
        mp3.kbpsMax = 320;

        Lexameter::FileInfo wav = mp3;
        wav.type = Lexameter::FileInfo::wav;
        wav.name = "Chapter 01.wav";
        wav.kbpsMin = wav.kbpsMax = 0;

        // A null entry asks for advice with no file info, beside an MP3 and a WAV.
        const Lexameter::FileInfo* formats[] { nullptr, &mp3, &wav };

        Lexameter::Advice longest;
        // Starting below zero makes the first advice the longest so far, even if it has no text.
        auto longestLength = -1;

        // 5 × 3 × 2 × 4 × 3 × 3 × 2 × 2 × 2 × 2 × 3 = 51,840 advice runs per call.
        for (const auto rms : { -40.0f, -30.0f, -24.0f, -16.0f, -10.0f })
        for (const auto peak : { -6.0f, -2.5f, 0.0f })
        for (const auto overshoot : { 0.0f, 0.6f })
        for (const auto noise : { -45.0f, -55.0f, -59.0f, -65.0f })
        for (const auto head : { -1.0f, 0.4f, 7.0f })
        for (const auto tail : { -1.0f, 0.4f, 7.0f })
        for (const auto gap : { 0.0f, 12.0f })
        for (const auto gated : { false, true })
        for (const auto rate : { 44100.0f, 48000.0f })
        for (const auto seconds : { 600.0f, 8000.0f })
        for (const auto* format : formats)
        {
            Lexameter::Measurement m;
            m.kind = Lexameter::Measurement::exported;
            m.finished = true;
            m.pass = 1;
            m.seconds = seconds;
            m.rms = rms;
            m.peak = peak;
            // True peak sits 0 or 0.6 dB over the sample peak: peak 0 with overshoot 0.6 gives
            // +0.6.
            m.truePeak = peak + overshoot;
            m.noise = noise;
            m.head = head;
            m.tail = tail;
            // One flag drives head, tail and noise gating together, so they vary as one.
            m.headSilent = m.tailSilent = gated;
            m.gapSilence = gap;
            m.noiseGated = gated;
            m.channels = 2;
            m.sameChannels = false;
            m.sampleRate = rate;

            auto advice = Lexameter::createAdvice (m, &history, format);
            const auto length = textLength (advice, r88);

            // Only a strictly longer text replaces the kept advice, so among equal lengths the
            // first in grid order stays.
            if (length > longestLength)
            {
                longestLength = length;
                longest = std::move (advice);
            }
        }

        return longest;
    }

    void fill (LexameterEditor::AdviceList& list, const Lexameter::Advice& advice, bool r88)
    {
        list.heading = {};
        list.footer = advice.summary;
        list.footerProminent = false;
        list.items.clear();

        auto number = 0;

        for (const auto& item : advice.items)
        {
            LexameterEditor::AdviceList::Item shown;
            shown.severity = item.severity;
            // Only toFix items take numbers, counting up in list order; others show 0, so toFix,
            // other, toFix get 1, 0, 2.
            shown.number = item.severity == Lexameter::Advice::toFix ? ++number : 0;
            shown.title = item.title;
            // Items without R-88 lines fall back to their plain lines and are not marked R-88.
            shown.r88 = r88 && ! item.r88Lines.isEmpty();
            shown.lines = shown.r88 ? item.r88Lines : item.lines;
            list.items.push_back (shown);
        }
    }
}

int main (int argc, char** argv)
{
    const auto repetitions = argc > 1 ? std::max (10, std::atoi (argv[1])) : 2000;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    std::printf ("Editor blocks on the software renderer, %d repetitions, median and best\n\n", repetitions);

    // The meter: a lively reading that changes every repaint, as it does while audio plays.
    {
        LexameterEditor::OutputMeter meter;
        meter.setSize (96, 344);
        juce::Image image (juce::Image::ARGB, 96, 344, true);

        const auto figures = time (repetitions, [&] (int i)
        {
            // The level cycles from −30 to −6 dB over 25 repaints, so every repaint shows a new
            // reading; setting the readings is timed with the paint.
            const auto level = -30.0f + (float) (i % 25);
            meter.readings.active = true;
            meter.readings.numChannels = 2;
            meter.readings.rmsDb[0] = level;
            meter.readings.rmsDb[1] = level - 1.5f;
            meter.readings.peakDb[0] = meter.readings.peakDb[1] = level + 9.0f;
            meter.readings.holdDb[0] = meter.readings.holdDb[1] = -2.4f;

            juce::Graphics g (image);
            meter.paint (g);
        });

        std::printf ("%-44s %8.3f ms %8.3f ms   (target < 1 ms)\n", "output meter repaint, 96 x 344",
                     figures.median, figures.best);
    }

    const auto history = makeHistory();

    for (const auto r88 : { false, true })
    {
        const auto advice = findLongestAdvice (*history, r88);
        LexameterEditor::AdviceList list;
        fill (list, advice, r88);

        // Layout and paint each run repetitions / 10 times, 200 by default.
        const auto layout = time (repetitions / 10, [&] (int) { list.layout (adviceWidth); });

        // Sized from the layout just done; the floor of 1 keeps the image valid if the list lays
        // out at zero height.
        juce::Image image (juce::Image::ARGB, adviceWidth, std::max (1, list.getHeight()), true);
        // Paint is timed apart from layout, on the list already laid out.
        const auto painting = time (repetitions / 10, [&] (int)
        {
            juce::Graphics g (image);
            list.paint (g);
        });

        int lines = 0;
        // Counts the lines fill stored, not the wrapped lines on screen.
        for (const auto& item : list.items)
            lines += item.lines.size();

        std::printf ("\nlongest advice%s: %d items, %d lines, %d characters, %d px high at %d px\n",
                     r88 ? " as R-88 settings" : "", (int) list.items.size(), lines, textLength (advice, r88),
                     list.getHeight(), adviceWidth);
        std::printf ("%-44s %8.3f ms %8.3f ms   (target < 2 ms)\n", "  advice list layout", layout.median, layout.best);
        std::printf ("%-44s %8.3f ms %8.3f ms\n", "  advice list paint", painting.median, painting.best);
    }

    return 0;
}
