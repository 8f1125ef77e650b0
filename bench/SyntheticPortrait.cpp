/*
 * Draws a 48 by 48 picture of a head and shoulders on a vertical gradient and encodes it as JPEG.
 * The three colours are hues taken from shifted parts of colourBits. shapeBits sets the figure's
 * saturation and value, the head's size and height, and the shoulders' width. The pixels are
 * written row by row, and the image is then saved into an in-memory buffer.
 */
#include "bench/SyntheticPortrait.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <stdexcept>

namespace {

QColor colourFrom(std::uint32_t bits, int shift, int saturation, int value)
{
    // The hue is (bits >> shift) mod 360, so for example bits 725 at shift 0 gives hue 5.
    return QColor::fromHsv(int((bits >> shift) % 360u), saturation, value);
}

} // namespace

QByteArray syntheticPortraitJpeg(std::uint32_t colourBits, std::uint32_t shapeBits, int serial)
{
    constexpr int size = SyntheticPortraitSize;
    const QColor top = colourFrom(colourBits, 0, 90, 235);
    const QColor bottom = colourFrom(colourBits, 9, 140, 160);
    const QColor figure = colourFrom(colourBits, 18, 60 + int(shapeBits % 120u), 90 + int((shapeBits >> 8) % 120u));
    // The head radius is 8 to 11, the head centre row is 17 to 20, and the shoulder half-width is
    // 15 to 20 pixels, each from its own slice of shapeBits.
    const double headRadius = 8.0 + double((shapeBits >> 16) % 4u);
    const double headY = 17.0 + double((shapeBits >> 20) % 4u);
    const double shoulderWidth = 15.0 + double((shapeBits >> 24) % 6u);

    // Pixels are set directly: QPainter would want a GUI application object for some paths,
    // and the generator runs without one.
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y) {
        // t goes from 0 on the top row to 1 on row 47, blending top into bottom.
        const double t = double(y) / (size - 1);
        const QRgb background = qRgb(int(top.red() * (1 - t) + bottom.red() * t),
                                     int(top.green() * (1 - t) + bottom.green() * t),
                                     int(top.blue() * (1 - t) + bottom.blue() * t));
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            const double dx = x - size / 2.0;
            const double headDy = y - headY;
            // The shoulder ellipse is centred on row 52, below the image, and has a vertical
            // semi-axis of 22, so only rows 30 and below show it.
            const double bodyDy = y - (size + 4.0);
            const bool head = dx * dx + headDy * headDy <= headRadius * headRadius;
            const bool body = (dx * dx) / (shoulderWidth * shoulderWidth) + (bodyDy * bodyDy) / (22.0 * 22.0) <= 1.0;
            line[x] = head || body ? figure.rgb() : background;
        }
    }
    image.setText(QStringLiteral("Description"), QStringLiteral("contact %1").arg(serial));

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality is 80.
    if (!image.save(&buffer, "JPG", 80))
        throw std::runtime_error("JPEG encoding is not available (Qt's jpeg image plugin is missing)");
    return bytes;
}
