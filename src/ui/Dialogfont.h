#pragma once
// The fonts the forms are laid out for. Tahoma is rarely installed here, so the family list goes on to
// fonts that carry the Japanese glyphs of the captions and labels.

#include <QFont>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vowelscope {

// The desktop's font size against the 9 pt the toolkit uses where the desktop sets none, which the forms
// were laid out for: a desktop set to larger type makes the forms' fonts, and their fixed sizes, that much
// larger (never smaller than designed, at most twice).
inline double DesktopFontScale() {
  const double desktop = QGuiApplication::font().pointSizeF();
  return desktop > 0 ? std::clamp(desktop / 9.0, 1.0, 2.0) : 1.0;
}

// A designed size in pixels at the desktop's font size.
inline int Scaled(int pixels) { return static_cast<int>(std::lround(pixels * DesktopFontScale())); }

inline QFont DialogFont(int pointSize) {
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                    QStringLiteral("Noto Sans CJK JP"), QStringLiteral("DejaVu Sans")});
  font.setPointSizeF(pointSize * DesktopFontScale());
  return font;
}

// The proportional Japanese gothic face of the version line.
inline QFont JapaneseGothicFont(int pointSize) {
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"),
                    QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")});
  font.setPointSizeF(pointSize * DesktopFontScale());
  return font;
}

}  // namespace vowelscope
