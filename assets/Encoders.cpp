/*
 * Encodes a picture as JPEG, BMP or GIF, chosen by the extension of its file name, and always into
 * memory. JPEG and BMP go through QImageWriter on a buffer. For GIF the picture is reduced to at
 * most 256 palette indexes, the palette is padded to a power of two, and giflib's output callback
 * appends the bytes to a QByteArray. Every failure gives an empty array.
 */
#include "Encoders.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

#include <gif_lib.h>

#include <map>
#include <vector>

namespace sd::assets {

namespace {

constexpr int jpegQuality = 95;

QByteArray encodeWithQt(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    // Converting to RGB32 drops any alpha, so the written file is opaque.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        return {};
    return bytes;
}

// The write callback given to EGifOpen: UserData is the QByteArray passed there, and returning the
// full length reports every byte as written.
int appendToBuffer(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

// Palette indexes and colours of an image: its own colours when it has at
// most 256 (in colour order, so the file does not depend on drawing order),
// otherwise giflib's median-cut reduction.
struct IndexedImage
{
    std::vector<GifByteType> pixels;
    std::vector<GifColorType> colours;
};

IndexedImage toIndexed(const QImage &rgb)
{
    const int width = rgb.width();
    const int height = rgb.height();
    IndexedImage out;
    out.pixels.resize(static_cast<size_t>(width) * height);

    // A std::map keeps the colours sorted, so the indexes follow colour values. The mask drops the
    // alpha byte, and counting stops at the end of the first row that pushes the count past 256.
    std::map<QRgb, int> exact;
    for (int y = 0; y < height && exact.size() <= 256; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < width; ++x)
            exact.emplace(row[x] & 0xFFFFFF, 0);
    }
    if (exact.size() <= 256) {
        int index = 0;
        for (auto &[colour, slot] : exact) {
            slot = index++;
            out.colours.push_back({static_cast<GifByteType>(qRed(colour)), static_cast<GifByteType>(qGreen(colour)),
                                   static_cast<GifByteType>(qBlue(colour))});
        }
        for (int y = 0; y < height; ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            for (int x = 0; x < width; ++x)
                out.pixels[static_cast<size_t>(y) * width + x] = static_cast<GifByteType>(exact[row[x] & 0xFFFFFF]);
        }
        return out;
    }

    std::vector<GifByteType> red(out.pixels.size()), green(out.pixels.size()), blue(out.pixels.size());
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            red[i] = static_cast<GifByteType>(qRed(row[x]));
            green[i] = static_cast<GifByteType>(qGreen(row[x]));
            blue[i] = static_cast<GifByteType>(qBlue(row[x]));
        }
    }
    // Passed both ways: the quantizer may report that it used fewer than 256 colours.
    int size = 256;
    std::vector<GifColorType> map(256);
    if (GifQuantizeBuffer(static_cast<unsigned>(width), static_cast<unsigned>(height), &size, red.data(), green.data(),
                          blue.data(), out.pixels.data(), map.data())
        != GIF_OK)
        return {};
    out.colours.assign(map.begin(), map.begin() + size);
    return out;
}

QByteArray encodeGif(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    IndexedImage indexed = toIndexed(rgb);
    if (indexed.colours.empty())
        return {};
    // giflib wants a colour table whose size is a power of two.
    int tableSize = 2;
    while (tableSize < static_cast<int>(indexed.colours.size()))
        tableSize *= 2;
    indexed.colours.resize(tableSize, GifColorType{0, 0, 0});

    QByteArray bytes;
    int error = 0;
    GifFileType *gif = EGifOpen(&bytes, appendToBuffer, &error);
    if (!gif)
        return {};
    ColorMapObject *map = GifMakeMapObject(tableSize, indexed.colours.data());
    bool ok = map != nullptr;
    // Selects the GIF89 header.
    EGifSetGifVersion(gif, true);
    // Colour resolution 8 and background index 0. The padded palette becomes the global table,
    // which the image descriptor below uses because it is not interlaced and has no map of its
    // own.
    ok = ok && EGifPutScreenDesc(gif, rgb.width(), rgb.height(), 8, 0, map) == GIF_OK;
    ok = ok && EGifPutImageDesc(gif, 0, 0, rgb.width(), rgb.height(), false, nullptr) == GIF_OK;
    // Rows go out one at a time, and writing stops at the first failure.
    for (int y = 0; ok && y < rgb.height(); ++y)
        ok = EGifPutLine(gif, indexed.pixels.data() + static_cast<size_t>(y) * rgb.width(), rgb.width()) == GIF_OK;
    // Closed even after a failure so the handle is released; a failed close also discards the
    // result.
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    GifFreeMapObject(map);
    return ok ? bytes : QByteArray();
}

} // namespace

QByteArray encodePicture(const QImage &image, const QString &fileName)
{
    // Lower-cased, so BMP, Bmp and bmp all pick the same encoder; any other extension gives an
    // empty array.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == QLatin1String("jpg"))
        return encodeWithQt(image, "jpeg", jpegQuality);
    if (extension == QLatin1String("bmp"))
        return encodeWithQt(image, "bmp", -1);
    if (extension == QLatin1String("gif"))
        return encodeGif(image);
    return {};
}

} // namespace sd::assets
