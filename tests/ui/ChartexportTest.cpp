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

}  // namespace
}  // namespace vowelscope
