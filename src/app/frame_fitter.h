// FrameFitter: gives a top-level window the outer size its form names, frame
// included, once the window manager has framed it.
//
// Qt sizes a window by its client area, and the frame is known only after
// the window manager has put one round it: until then the client area takes
// the whole outer size, and on the first show or activation after the frame
// is known the fitter takes the frame off, once.
#pragma once

#include <QObject>
#include <QSize>
#include <functional>

class QWidget;

class FrameFitter : public QObject {
 public:
  // `resize` sets the window's client size (resize or setFixedSize, as the
  // window wants); it is called now with the whole outer size.
  FrameFitter(QWidget& window, QSize outerSize, std::function<void(QSize)> resize);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fitOnce();

  QWidget& window_;
  const QSize outerSize_;
  const std::function<void(QSize)> resize_;
  bool fitted_ = false;
};
