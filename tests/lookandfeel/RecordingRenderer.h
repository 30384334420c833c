#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Lexameter::test
{

/** A software renderer that draws into an image and also records what was drawn: every filled
    path (strokes and lines arrive as filled paths) with its bounds and colour, every glyph with
    its font and colour, and every fill through an image's alpha (drop shadows). */
class RecordingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    enum class Kind { path, glyph, imageFill, rectangle };

    struct Operation
    {
        Kind kind;
        juce::Colour colour;      // the solid colour in force (transparent black for gradients)
        bool gradient = false;
        juce::Rectangle<float> bounds; // in the drawing's coordinates before the context's own transform;
                                       // for a glyph, an empty rectangle at its origin
        juce::Font font;          // for glyphs
        int glyph = -1;
    };

    explicit RecordingRenderer (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void setFill (const juce::FillType& fill) override
    {
        currentFill = fill;
        juce::LowLevelGraphicsSoftwareRenderer::setFill (fill);
    }

    void fillPath (const juce::Path& path, const juce::AffineTransform& transform) override
    {
        record (Kind::path, path.getBoundsTransformed (transform));
        juce::LowLevelGraphicsSoftwareRenderer::fillPath (path, transform);
    }

    void fillRect (const juce::Rectangle<int>& area, bool replace) override
    {
        record (Kind::rectangle, area.toFloat());
        juce::LowLevelGraphicsSoftwareRenderer::fillRect (area, replace);
    }

    void fillRect (const juce::Rectangle<float>& area) override
    {
        record (Kind::rectangle, area);
        juce::LowLevelGraphicsSoftwareRenderer::fillRect (area);
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        record (Kind::glyph, { transform.getTranslationX(), transform.getTranslationY(), 0.0f, 0.0f });
        operations.back().font = getFont();
        operations.back().glyph = glyphNumber;
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

    void clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& transform) override
    {
        ++imageClips;
        juce::LowLevelGraphicsSoftwareRenderer::clipToImageAlpha (image, transform);
    }

    void drawImage (const juce::Image& image, const juce::AffineTransform& transform) override
    {
        record (Kind::imageFill, image.getBounds().toFloat().transformedBy (transform));
        juce::LowLevelGraphicsSoftwareRenderer::drawImage (image, transform);
    }

    std::vector<Operation> ofKind (Kind kind) const
    {
        std::vector<Operation> found;
        for (const auto& op : operations)
            if (op.kind == kind)
                found.push_back (op);
        return found;
    }

    std::vector<Operation> paths() const  { return ofKind (Kind::path); }
    std::vector<Operation> glyphs() const { return ofKind (Kind::glyph); }

    /** Filled paths in exactly this colour. */
    int countPaths (juce::Colour colour) const
    {
        int count = 0;
        for (const auto& op : paths())
            if (! op.gradient && op.colour == colour)
                ++count;
        return count;
    }

    std::vector<Operation> operations;
    int imageClips = 0;

private:
    void record (Kind kind, juce::Rectangle<float> bounds)
    {
        Operation op { kind, juce::Colours::transparentBlack, ! currentFill.isColour(), bounds, {}, -1 };
        if (currentFill.isColour())
            op.colour = currentFill.colour;
        operations.push_back (op);
    }

    juce::FillType currentFill;
};

/** An image, its recording renderer and a Graphics on it, ready for a drawing routine. */
struct Canvas
{
    explicit Canvas (int width, int height)
        : image (juce::Image::ARGB, width, height, true), renderer (image), g (renderer) {}

    juce::Image image;
    RecordingRenderer renderer;
    juce::Graphics g;
};

} // namespace Lexameter::test
