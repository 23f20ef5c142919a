#pragma once
// The lower chart on screen: its paint box and scroll bar, wired to the LowerView they show. The box's
// wheel, clicks and drags go to the view, the bar follows the view (or, while recording, the live end)
// and moves it; the window keeps the menus and the actions and calls the commands here. Everything
// runs on the user-interface thread.

#include <cstdint>
#include <functional>
#include <optional>

class QPainter;
class QScrollBar;

namespace vowelscope {

class LowerView;
class TResizePanel;
class TTimeBox;

class TLowerChart {
 public:
  // Columns a click in the scroll track moves (the thumb shows a page).
  static constexpr int kLargeChange = 100;
  // Zoom per key press or wheel notch.
  static constexpr double kZoomStep = 1.5;

  // What the chart asks of the window.
  struct Hooks {
    // Runs a handler as the window runs its commands, so that an error ends in a message box.
    std::function<void(const std::function<void()>&)> run;
    // The playback position in frames of the take while something plays; nothing otherwise.
    std::function<std::optional<uint32_t>()> playback;
    // A drag or a click changed the selection.
    std::function<void()> selectionChanged;
    // The mouse is over plot column x (-1: it left the chart).
    std::function<void(int x)> hover;
  };

  explicit TLowerChart(LowerView& view) : view(view) {}
  TLowerChart(const TLowerChart&) = delete;
  TLowerChart& operator=(const TLowerChart&) = delete;

  // The widgets the window's layout made, wired here; the window keeps them in its layout.
  void Attach(TResizePanel* panel, TTimeBox* box, QScrollBar* bar, Hooks hooks);
  TTimeBox* GetBox() const { return box; }
  // Null before Attach.
  void Repaint();

  // A new take from its start at the default zoom (nothing while recording: the growth shows it).
  void ShowNewTake();
  // The view changed: its peaks and spectrogram columns made, the bar set, the chart repainted.
  void ShowView();
  // The recording reached `frames` frames: as a recorder's timeline, the chart keeps the newest dots in
  // view while the bar stands at its end, and stays where the user scrolled back to until the bar is
  // brought to the end again.
  void FollowLiveEnd(uint64_t frames);
  // The playback at `position`: scrolled back into view when it left it, else repainted.
  void FollowPlayback(uint32_t position);
  // One step in or out about the mouse, else the playback cursor when it is shown, else the middle.
  void ZoomIn();
  void ZoomOut();

 private:
  // Zooms by `factor` (below 1 in) about plot column `anchor`.
  void ZoomAbout(double factor, int anchor);
  void Paint(QPainter& painter);
  void Wheel(double steps, bool zoom, int x);
  void Drag(int x);
  void Release(int x);
  void ShowBar();

  LowerView& view;
  Hooks hooks;
  TTimeBox* box = nullptr;
  QScrollBar* bar = nullptr;
};

}  // namespace vowelscope
