// Pictures written to files: the format by the suffix, the size, the scale of a large picture, and a
// failed write that leaves nothing behind.
#include "ui/Chartexport.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "charts/Canvas.h"
#include "support/Testfolder.h"
#include "ui/QtCanvas.h"

namespace vowelscope {
namespace {

namespace fs = std::filesystem;

// A red square in the top-left quarter of the logical picture, drawn through a cached image as the
// formant chart draws its background, and the logical size kept.
struct Probe {
  QSize logical;
  int scale = 0;
  void operator()(QPainter& painter, QSize size, int imageScale) {
    logical = size;
    scale = imageScale;
    QtCanvas canvas(painter);
    canvas.SetImageScale(imageScale);
    canvas.SetBrush(Brush{Color(255, 255, 255), BrushStyle::Solid});
    canvas.FillRect(Rect{0, 0, size.width(), size.height()});
    std::unique_ptr<CanvasImage> image = canvas.CreateImage(size.width() / 2, size.height() / 2);
    {
      std::unique_ptr<Canvas> inside = image->CreateCanvas();
      inside->SetBrush(Brush{Color(255, 0, 0), BrushStyle::Solid});
      inside->FillRect(Rect{0, 0, size.width() / 2, size.height() / 2});
    }
    canvas.DrawImage(0, 0, *image);
  }
};

QByteArray Head(const fs::path& file, int bytes) {
  QFile f(QString::fromStdString(file.string()));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.read(bytes);
}

TEST(ChartExport, EachSuffixWritesItsFormatAtTheChosenSize_AndALargePictureIsScaledAsAWhole) {
  const fs::path folder = testsupport::TestFolder("chartexport");
  struct Case {
    const char* name;
    QSize size;
    const char* head;
    int scale;
  } cases[] = {
      {"small.png", QSize(800, 400), "\x89PNG", 1},
      {"large.PNG", QSize(2400, 1200), "\x89PNG", 2},
      {"chart.svg", QSize(1600, 800), "<?xml", 2},
      {"chart.pdf", QSize(1000, 500), "%PDF", 1},
  };
  for (const Case& c : cases) {
    const fs::path file = folder / c.name;
    Probe probe;
    ASSERT_TRUE(WritePicture(QString::fromStdString(file.string()), c.size, std::ref(probe))) << c.name;
    EXPECT_EQ(Head(file, 5).left(static_cast<int>(std::strlen(c.head))), QByteArray(c.head)) << c.name;
    EXPECT_EQ(probe.scale, c.scale) << c.name;
    EXPECT_EQ(probe.logical, c.size / c.scale) << c.name;
  }
  // The PNG is the chosen size, and the scaled-up square covers its quarter exactly.
  const QImage large(QString::fromStdString((folder / "large.PNG").string()));
  ASSERT_EQ(large.size(), QSize(2400, 1200));
  EXPECT_EQ(large.pixelColor(1199, 599), QColor(255, 0, 0));
  EXPECT_EQ(large.pixelColor(1200, 600), QColor(255, 255, 255));
}

TEST(ChartExport, AnUnknownSuffixOrAFolderThatIsNotThereWritesNothing) {
  const fs::path folder = testsupport::TestFolder("chartexportfail");
  Probe probe;
  EXPECT_FALSE(WritePicture(QString::fromStdString((folder / "chart.bmp").string()), QSize(100, 100), std::ref(probe)));
  EXPECT_FALSE(fs::exists(folder / "chart.bmp"));
  EXPECT_FALSE(WritePicture(QString::fromStdString((folder / "none" / "chart.png").string()), QSize(100, 100),
                            std::ref(probe)));
  // A file already there is kept whole when the new picture cannot be written.
  const fs::path kept = folder / "kept.png";
  ASSERT_TRUE(WritePicture(QString::fromStdString(kept.string()), QSize(100, 100), std::ref(probe)));
  const QByteArray before = Head(kept, 1 << 20);
  EXPECT_FALSE(WritePicture(QString::fromStdString(kept.string()), QSize(0, 100), std::ref(probe)));
  EXPECT_EQ(Head(kept, 1 << 20), before);
  EXPECT_TRUE(PictureFormatOf(QStringLiteral("a.Svg")).has_value());
  EXPECT_FALSE(PictureFormatOf(QStringLiteral("png")).has_value()) << "a name without a suffix";
}

// The chart pictures of the README are images made already: kept the same way, whole or not at all.
TEST(ChartExport, AnImageMadeAlready_IsKeptAsPng_AndAFailureLeavesTheFileAsItWas) {
  const fs::path folder = testsupport::TestFolder("chartexportimage");
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(QColor(0, 0, 255));
  image.setPixelColor(39, 19, QColor(255, 0, 0));
  const fs::path file = folder / "chart.png";
  ASSERT_TRUE(WritePngImage(QString::fromStdString(file.string()), image));
  const QImage read(QString::fromStdString(file.string()));
  ASSERT_EQ(read.size(), image.size());
  EXPECT_EQ(read.pixelColor(0, 0), QColor(0, 0, 255));
  EXPECT_EQ(read.pixelColor(39, 19), QColor(255, 0, 0));

  const QByteArray before = Head(file, 1 << 20);
  EXPECT_FALSE(WritePngImage(QString::fromStdString(file.string()), QImage())) << "no image";
  EXPECT_EQ(Head(file, 1 << 20), before);
  EXPECT_FALSE(WritePngImage(QString::fromStdString((folder / "none" / "chart.png").string()), image));
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(folder)) entries += entry.path() == file ? 0 : 1;
  EXPECT_EQ(entries, 0u) << "no temporary left behind";
}

}  // namespace
}  // namespace vowelscope
