#include "ui/Chartexport.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/Temporaryfile.h"
#include "ui/Filetext.h"

namespace vowelscope {

namespace {

constexpr int kScreenDpi = 96;  // the canvas's fonts are sized for it; the vector writers use it too

// Kept by the one writer of kept files (synced, renamed into place, the folder synced): a picture that
// fails leaves the old file whole.
bool KeepPicture(const QString& path, const QByteArray& bytes) {
  return platform::ReplaceFileContents(NarrowPath(path),
                                       std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void PaintScaled(QPainter& painter, QSize size, const PicturePainter& paint) {
  const int scale = PictureScale(size);
  const QSize logical(std::max(size.width() / scale, 1), std::max(size.height() / scale, 1));
  painter.scale(scale, scale);
  paint(painter, logical, scale);
}

// The picture painted whole onto a vector device (SVG, PDF); false when the device cannot be painted on.
bool PaintOnto(QPaintDevice& device, QSize size, const PicturePainter& paint) {
  QPainter painter;
  if (!painter.begin(&device)) return false;
  PaintScaled(painter, size, paint);
  return painter.end();
}

}  // namespace

std::optional<PictureFormat> PictureFormatOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("png")) return PictureFormat::Png;
  if (suffix == QLatin1String("svg")) return PictureFormat::Svg;
  if (suffix == QLatin1String("pdf")) return PictureFormat::Pdf;
  return std::nullopt;
}

int PictureScale(QSize size) { return std::max(1, static_cast<int>(std::lround(size.width() / 1000.0))); }

QImage RenderPicture(QSize size, const PicturePainter& paint) {
  QImage image(size, QImage::Format_RGB32);
  if (image.isNull()) return image;
  image.fill(Qt::white);
  QPainter painter(&image);
  PaintScaled(painter, size, paint);
  return image;
}

bool WritePicture(const QString& path, QSize size, const PicturePainter& paint) {
  const std::optional<PictureFormat> format = PictureFormatOf(path);
  if (!format || size.isEmpty()) return false;
  // Made in memory, then kept whole.
  QByteArray bytes;
  QBuffer file(&bytes);
  if (!file.open(QIODevice::WriteOnly)) return false;
  switch (*format) {
    case PictureFormat::Png: {
      const QImage image = RenderPicture(size, paint);
      if (image.isNull() || !image.save(&file, "PNG")) return false;
      break;
    }
    case PictureFormat::Svg: {
      QSvgGenerator svg;
      svg.setOutputDevice(&file);
      svg.setSize(size);
      svg.setViewBox(QRect(QPoint(0, 0), size));
      svg.setResolution(kScreenDpi);
      svg.setTitle(QStringLiteral("Vowelscope"));
      if (!PaintOnto(svg, size, paint)) return false;
      break;
    }
    case PictureFormat::Pdf: {
      QPdfWriter pdf(&file);
      pdf.setResolution(kScreenDpi);
      pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
      // A page of exactly the picture: its pixels at 96 per inch are 72 / 96 of a point each.
      pdf.setPageSize(QPageSize(QSizeF(size.width() * 0.75, size.height() * 0.75), QPageSize::Point, QString(),
                                QPageSize::ExactMatch));
      pdf.setCreator(QStringLiteral("Vowelscope"));
      if (!PaintOnto(pdf, size, paint)) return false;
      break;
    }
  }
  file.close();
  return KeepPicture(path, bytes);
}

bool WritePngImage(const QString& path, const QImage& image) {
  QByteArray bytes;
  QBuffer file(&bytes);
  if (image.isNull() || !file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG")) return false;
  file.close();
  return KeepPicture(path, bytes);
}

}  // namespace vowelscope
