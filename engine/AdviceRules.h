#pragma once

#include "Advice.h"

// The rule groups that createAdvice runs in turn; used only by the Advice sources.
namespace Lexameter::adviceRules
{

/** The measured levels in dB, each rounded to a tenth before any comparison. */
struct Levels
{
    float average = 0.0f;
    float peak = 0.0f;
    float truePeak = 0.0f;
    float noise = 0.0f;
};

/** One gain change and one noise reduction, planned together. */
struct GainPlan
{
    float gain = 0.0f;          // dB: above 0 raises the chapter, below 0 lowers it
    int noiseReduction = 0;     // whole dB; 0 when none is needed
    bool partialRaise = false;  // the raise stops short of −20 dB to spare the noise floor
    bool keepLevel = false;     // the noise must be reduced instead of cutting the level
    bool presetFits = false;    // the R-88 loudness preset alone does the job
};

juce::StringArray loudnessSteps();

GainPlan planGain (const Levels& levels, bool levelPasses, bool noisePasses);

void addNoiseItem (Advice& advice, const Levels& levels, const GainPlan& plan);
void addLevelItem (Advice& advice, const Levels& levels, const GainPlan& plan, bool forFile);
void addPeakItems (Advice& advice, const Levels& levels, const GainPlan& plan, const History* history);
void addPassItems (Advice& advice, const Levels& levels, const GainPlan& plan);

void addLengthAdvice (Advice& advice, const Measurement& measurement);
void addEditedSilenceAdvice (Advice& advice, const Measurement& measurement);
void addFileFormatAdvice (Advice& advice, const FileInfo& fileInfo);
void addProjectRateAdvice (Advice& advice, const Measurement& measurement);

juce::String chooseSummary (const Advice& advice, const Measurement& measurement, const FileInfo* fileInfo);

} // namespace Lexameter::adviceRules
