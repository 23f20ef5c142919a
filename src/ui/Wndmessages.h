#pragma once
// The messages the main window posts to itself. The device and analysis threads never touch a widget:
// their listeners post one of these, and the window handles it on the user-interface thread.

#include <QEvent>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace vowelscope {

constexpr int WM_APP = 0x8000;

inline const QEvent::Type UM_CREATED = static_cast<QEvent::Type>(WM_APP + 1000);
inline const QEvent::Type UM_PLAY_STARTED = static_cast<QEvent::Type>(WM_APP + 1001);
inline const QEvent::Type UM_PLAY_ENDED = static_cast<QEvent::Type>(WM_APP + 1002);
inline const QEvent::Type UM_RECORD_STARTED = static_cast<QEvent::Type>(WM_APP + 1011);
inline const QEvent::Type UM_RECORD_ENDED = static_cast<QEvent::Type>(WM_APP + 1012);
// The wParam of UM_PLAY_ENDED and UM_RECORD_ENDED: 1 ended, 0 a device operation failed, kDeviceLost the
// device stopped delivering.
inline constexpr int kDeviceLost = 2;
inline const QEvent::Type UM_ANALYSIS_DONE = static_cast<QEvent::Type>(WM_APP + 1021);
// A progress step of the analysis (wParam: the bar's position): the F0 worker reaches the window only
// through messages. (Recorded blocks come through the window's block queue instead.)
inline const QEvent::Type UM_ANALYSIS_PROGRESS = static_cast<QEvent::Type>(WM_APP + 1032);

// A posted message with its one argument. It is made on the posting thread, then read and freed on the
// user-interface thread. Qt's event queue, which hands it over, is not built with ThreadSanitizer, so in
// such a build the hand-over is told to it here; elsewhere these calls do nothing.
class TMessageEvent : public QEvent {
 public:
  TMessageEvent(QEvent::Type type, int wParam) : QEvent(type), wParam(wParam) {}
  ~TMessageEvent() override { Received(this); }

  // The poster's last touch, just before posting.
  static TMessageEvent* Handing(TMessageEvent* message) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(message);
#endif
    return message;
  }
  // The receiver's first touch of any event it is given.
  static void Received(QEvent* event) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(event);
#else
    (void)event;
#endif
  }

  const int wParam;
};

}  // namespace vowelscope
