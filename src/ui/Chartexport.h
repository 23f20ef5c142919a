#pragma once
// Pictures of the charts written to files: PNG, SVG or PDF by the file's suffix, through Qt's own
// writers, each written under a temporary name and put in place only when whole. A picture larger than
// the window's charts is painted at a size near the window's and scaled up as a whole, so that axes,
// labels and dots keep their proportions and stay readable in print.

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace vowelscope {

enum class PictureFormat { Png, Svg, Pdf };

// The format a file name asks for by its suffix (any case); nothing for another suffix.
std::optional<PictureFormat> PictureFormatOf(const QString& path);

// Paints one picture of `logical` size through the painter, already scaled; canvases made on it should
// make their images at `imageScale` (QtCanvas::SetImageScale), so cached parts stay sharp.
using PicturePainter = std::function<void(QPainter& painter, QSize logical, int imageScale)>;

// The whole-number factor a picture of `size` is scaled up by: about one per 1000 pixels of width.
int PictureScale(QSize size);

// Writes a picture of `size` pixels to `path`; false (the file as it was) when it cannot be written or
// the suffix names no format.
bool WritePicture(const QString& path, QSize size, const PicturePainter& paint);

// An image made already, written to `path` as PNG and kept as WritePicture keeps its files; false (the
// file as it was) when it cannot be written.
bool WritePngImage(const QString& path, const QImage& image);

// The picture in memory, as WritePicture paints a PNG: for the clipboard and for tests.
QImage RenderPicture(QSize size, const PicturePainter& paint);

}  // namespace vowelscope
