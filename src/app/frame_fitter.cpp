/*
 * Sets a window's client size to its outer size minus the frame the window manager adds. The
 * constructor applies the whole outer size at once and watches the window's events. The first
 * show, or a later activation, calls fitOnce, which measures the frame and shrinks the client area
 * by it once.
 */
#include "app/frame_fitter.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <utility>

// Parented to the window, so the fitter is destroyed with it.
FrameFitter::FrameFitter(QWidget& window, QSize outerSize, std::function<void(QSize)> resize)
    : QObject(&window), window_(window), outerSize_(outerSize), resize_(std::move(resize)) {
  resize_(outerSize_);
  window.installEventFilter(this);
}

bool FrameFitter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_) {
    switch (event->type()) {
      case QEvent::Show:
        // The frame is known only once the window manager has framed the window.
        QTimer::singleShot(0, this, &FrameFitter::fitOnce);
        break;
      case QEvent::WindowActivate:
        fitOnce();
        break;
      default:
        break;
    }
  }
  // Events are only observed, never consumed, so the window still gets them.
  return false;
}

void FrameFitter::fitOnce() {
  if (fitted_ || !window_.isVisible()) return;
  // For example, a frameGeometry of 404x332 around a geometry of 400x300 gives a frame of 4x32,
  // and an outer size of 400x300 then becomes a client size of 396x268.
  const QSize frame = window_.frameGeometry().size() - window_.geometry().size();
  // QSize::isEmpty is true when either side is zero or less, so a frame with no side borders also
  // counts as none.
  if (frame.isEmpty()) return;  // no frame reported (yet)
  // Set before calling resize_, so events raised by the resize cannot fit the window a second
  // time.
  fitted_ = true;
  resize_(outerSize_ - frame);
}
