// StatusBar: the window's status bar, its fixed-width parts with sunken
// borders and their first texts as mainWindowForm() describes them.
//
// The parts keep their widths whatever the bar measures, so the last two lie
// beyond the window's right edge and are never seen. The owner docks the bar
// to the bottom of its client area; sizeHint() gives the height for the font.
// Screen readers see a status bar whose children are the parts, each read as
// its text (see accessibility.h).
#pragma once

#include <QWidget>
#include <array>

#include "presenter/window_form.h"

class QLabel;

class StatusBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPartCount = std::tuple_size_v<decltype(WindowForm::statusParts)>;

  explicit StatusBar(QWidget* parent = nullptr);

  // A part that does not exist is ignored, and reads as "".
  void setPartText(int part, const QString& text);
  QString partText(int part) const;
  QLabel* part(int index) const;

  QSize sizeHint() const override;

 signals:
  // A part's text was replaced (also by the same text).
  void partTextChanged(int part, const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::array<QLabel*, kPartCount> parts_{};
  std::array<int, kPartCount> rightEdges_{};  // each part's width and those before it
};
