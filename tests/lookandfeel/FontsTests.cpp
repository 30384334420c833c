/*
 * Checks the fonts embedded as binary resources and the tvk and qnk helpers that serve them.
 * readWeightClass reads each TrueType file's OS/2 weight straight from its bytes, so the table of
 * embedded faces is checked against the files themselves before they become typefaces.
 * countInkedPixels renders a word to show that a font really draws glyphs. The remaining tests
 * cover the faces and sizes of served fonts, the fallback for unknown weights, and whether
 * typefaces are built once and shared.
 */
#include "QnkFonts.h"
#include "TvkFonts.h"

#include <QnkBinaryData.h>
#include <TvkBinaryData.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// The OS/2 weight class of a TrueType file, or -1 when the file has no readable OS/2 table.
int readWeightClass (const char* data, int size)
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (data);
    // TrueType stores integers big-endian, so both readers put the first byte highest.
    const auto read16 = [bytes] (int at) { return (int) ((bytes[at] << 8) | bytes[at + 1]); };
    const auto read32 = [bytes] (int at)
    {
        return (juce::uint32) ((juce::uint32) bytes[at] << 24 | (juce::uint32) bytes[at + 1] << 16
                               | (juce::uint32) bytes[at + 2] << 8 | bytes[at + 3]);
    };

    // The offset table before the table records is 12 bytes, with the table count at offset 4, so
    // shorter data cannot hold it.
    if (size < 12)
        return -1;

    const auto numTables = read16 (4);

    // Each table record is 16 bytes (tag, checksum, offset, length), and the loop stops at
    // numTables or at the first record that would run past size.
    for (int i = 0; i < numTables && 12 + 16 * (i + 1) <= size; ++i)
    {
        const auto record = 12 + 16 * i;

        if (std::memcmp (data + record, "OS/2", 4) == 0)
        {
            // The record's offset field at +8 points to the OS/2 table, whose weight class follows
            // a 2-byte version and a 2-byte average width; an offset of 1000, for example, reads
            // bytes 1004 and 1005.
            const auto offset = (int) read32 (record + 8);
            return offset + 6 <= size ? read16 (offset + 4) : -1;
        }
    }

    // No record carries the OS/2 tag.
    return -1;
}

// One row per embedded file: the resource name shown in failure messages, its bytes, and the
// family, style and weight class the file must declare.
struct EmbeddedFace
{
    const char* resource;
    const char* data;
    int size;
    const char* family;
    const char* style;
    int weightClass;
};

// The weight classes follow the OpenType scale, on which 400 is regular and 700 bold.
const EmbeddedFace embeddedFaces[] = {
    { "InterRegular_ttf", TvkBinaryData::InterRegular_ttf, TvkBinaryData::InterRegular_ttfSize, "Inter", "Regular", 400 },
    { "InterMedium_ttf", TvkBinaryData::InterMedium_ttf, TvkBinaryData::InterMedium_ttfSize, "Inter", "Medium", 500 },
    { "InterSemiBold_ttf", TvkBinaryData::InterSemiBold_ttf, TvkBinaryData::InterSemiBold_ttfSize, "Inter", "SemiBold", 600 },
    { "InterBold_ttf", TvkBinaryData::InterBold_ttf, TvkBinaryData::InterBold_ttfSize, "Inter", "Bold", 700 },
    { "JetBrainsMonoBold_ttf", TvkBinaryData::JetBrainsMonoBold_ttf, TvkBinaryData::JetBrainsMonoBold_ttfSize, "JetBrains Mono", "Bold", 700 },
    { "UnboundedLight_ttf", QnkBinaryData::UnboundedLight_ttf, QnkBinaryData::UnboundedLight_ttfSize, "Unbounded", "Light", 300 },
    { "UnboundedExtraBold_ttf", QnkBinaryData::UnboundedExtraBold_ttf, QnkBinaryData::UnboundedExtraBold_ttfSize, "Unbounded", "ExtraBold", 800 },
};

// Pixels that a text leaves visible when drawn in white on a transparent image.
int countInkedPixels (const juce::Font& font, const juce::String& text)
{
    // 200 by 40 pixels cleared to transparent, so any pixel with alpha above zero was painted by
    // the text.
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    {
        // The Graphics context is scoped so that it is gone before the pixels are read.
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        // false turns off ellipsis shortening, so the whole word is drawn even if it overflows.
        g.drawText (text, image.getBounds(), juce::Justification::centred, false);
    }

    int inked = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                ++inked;
    return inked;
}

TEST (Fonts, EveryEmbeddedFaceLoadsWithItsFamilyStyleAndWeight)
{
    for (const auto& face : embeddedFaces)
    {
        SCOPED_TRACE (face.resource);
        ASSERT_NE (face.data, nullptr);
        // A floor of 10000 bytes catches empty or truncated resources before they are parsed.
        ASSERT_GT (face.size, 10000);
        // The weight is read from the file itself, independently of the style name the typeface
        // loader reports.
        EXPECT_EQ (readWeightClass (face.data, face.size), face.weightClass);

        const auto typeface = tvk::fonts::createTypeface (face.data, (size_t) face.size);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), juce::String (face.family));
        EXPECT_EQ (typeface->getStyle(), juce::String (face.style));

        const auto font = juce::Font (typeface).withHeight (20.0f);
        // A width above 40 px at a 20 px height and more than 100 inked pixels show that the face
        // has real metrics and outlines.
        EXPECT_GT (font.getStringWidthFloat ("Quennick"), 40.0f);
        EXPECT_GT (countInkedPixels (font, "Quennick"), 100);
    }
}

TEST (Fonts, ServedFontsUseTheirFaces)
{
    struct Case { juce::Font font; const char* family; const char* style; float height; };
    const Case cases[] = {
        { tvk::fonts::uiFont (11.0f, tvk::fonts::regular), "Inter", "Regular", 11.0f },
        { tvk::fonts::uiFont (12.5f, tvk::fonts::medium), "Inter", "Medium", 12.5f },
        { tvk::fonts::uiFont (13.0f, tvk::fonts::semiBold), "Inter", "SemiBold", 13.0f },
        { tvk::fonts::uiFont (14.0f, tvk::fonts::bold), "Inter", "Bold", 14.0f },
        { tvk::fonts::monoFont (10.0f), "JetBrains Mono", "Bold", 10.0f },
        { qnk::fonts::displayFont (22.0f, 0), "Unbounded", "Light", 22.0f },
        { qnk::fonts::displayFont (18.0f, 1), "Unbounded", "ExtraBold", 18.0f },
        { qnk::fonts::uiFont (9.5f), "Inter", "SemiBold", 9.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.family) + " " + c.style);
        // Asserted because the next lines dereference the typeface pointer.
        ASSERT_NE (c.font.getTypefacePtr(), nullptr);
        EXPECT_EQ (c.font.getTypefacePtr()->getName(), juce::String (c.family));
        EXPECT_EQ (c.font.getTypefacePtr()->getStyle(), juce::String (c.style));
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height);
        // Served fonts must add no extra kerning or horizontal stretch.
        EXPECT_FLOAT_EQ (c.font.getExtraKerningFactor(), 0.0f);
        EXPECT_FLOAT_EQ (c.font.getHorizontalScale(), 1.0f);
        EXPECT_GT (countInkedPixels (c.font, "Lexameter"), 30);
    }
}

TEST (Fonts, UnknownWeightsFallBackToTheLightOrRegularFace)
{
    const auto regular = tvk::fonts::getTypeface (tvk::fonts::regular);

    // Weight values just above and below the known ones both come back as the very same regular
    // typeface object, compared by pointer.
    EXPECT_EQ (tvk::fonts::getTypeface ((tvk::fonts::Weight) 7), regular);
    EXPECT_EQ (tvk::fonts::getTypeface ((tvk::fonts::Weight) -1), regular);
    EXPECT_EQ (tvk::fonts::uiFont (12.0f, (tvk::fonts::Weight) 7).getTypefacePtr(), regular);
    EXPECT_EQ (tvk::fonts::uiFont (12.0f, (tvk::fonts::Weight) -1).getTypefacePtr(), regular);

    // displayFont's second argument picks the face: 1 gives the other face, while 0, 2 and -1 all
    // give the light one.
    const auto light = qnk::fonts::displayFont (20.0f, 0).getTypefacePtr();
    EXPECT_EQ (light->getStyle(), "Light");
    EXPECT_EQ (qnk::fonts::displayFont (20.0f, 2).getTypefacePtr(), light);
    EXPECT_EQ (qnk::fonts::displayFont (20.0f, -1).getTypefacePtr(), light);
    EXPECT_NE (qnk::fonts::displayFont (20.0f, 1).getTypefacePtr(), light);
}

TEST (Fonts, TypefacesAreBuiltOnceAndShared)
{
    // Asking for bold first builds all four weights; later calls hand out the same objects.
    const auto bold = tvk::fonts::getTypeface (tvk::fonts::bold);
    const auto regular = tvk::fonts::getTypeface (tvk::fonts::regular);
    const auto medium = tvk::fonts::getTypeface (tvk::fonts::medium);
    const auto semiBold = tvk::fonts::getTypeface (tvk::fonts::semiBold);

    // Equal pointers across calls show that typefaces are kept rather than rebuilt, and the three
    // inequalities show that each weight has its own object.
    EXPECT_EQ (tvk::fonts::getTypeface (tvk::fonts::bold), bold);
    EXPECT_EQ (tvk::fonts::getTypeface (tvk::fonts::regular), regular);
    EXPECT_NE (regular, medium);
    EXPECT_NE (medium, semiBold);
    EXPECT_NE (semiBold, bold);

    const auto first = tvk::fonts::uiFont (13.0f, tvk::fonts::medium);
    const auto second = tvk::fonts::uiFont (13.0f, tvk::fonts::medium);
    // Two fonts made with the same size and weight compare equal and share one typeface, the same
    // object getTypeface returns for medium.
    EXPECT_EQ (first, second);
    EXPECT_EQ (first.getTypefacePtr().get(), second.getTypefacePtr().get());
    EXPECT_EQ (first.getTypefacePtr(), medium);

    // Height does not change the face chosen, so different sizes still share a single typeface.
    EXPECT_EQ (tvk::fonts::monoFont (10.0f).getTypefacePtr(), tvk::fonts::monoFont (12.0f).getTypefacePtr());
    EXPECT_EQ (qnk::fonts::displayFont (10.0f, 1).getTypefacePtr(), qnk::fonts::displayFont (30.0f, 1).getTypefacePtr());
}

} // namespace
