#include "app/status_bar.h"

#include <QLabel>

#include "app/accessibility.h"
#include "app/qt_text.h"

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
  // Before anyone can ask for this bar's interface, so that screen readers
  // meet it as a status bar rather than a panel of labels.
  installAccessibility();
  int right = 0;
  for (int i = 0; i < kPartCount; ++i) {
    const FormStatusPart& form = mainWindowForm().statusParts[static_cast<std::size_t>(i)];
    right += form.width;
    rightEdges_[i] = right;
    auto* label = new QLabel(toQString(form.initialText), this);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setIndent(2);
    // Parts are fixed: a long text is cut off rather than widening its part.
    label->setMinimumWidth(0);
    parts_[i] = label;
  }
}

void StatusBar::setPartText(int part, const QString& text) {
  if (part < 0 || part >= kPartCount) return;
  parts_[part]->setText(text);
  emit partTextChanged(part, text);
}

QString StatusBar::partText(int part) const {
  if (part < 0 || part >= kPartCount) return {};
  return parts_[part]->text();
}

QLabel* StatusBar::part(int index) const {
  if (index < 0 || index >= kPartCount) return nullptr;
  return parts_[index];
}

QSize StatusBar::sizeHint() const { return {rightEdges_.back(), fontMetrics().height() + 8}; }

void StatusBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  int left = 0;
  for (int i = 0; i < kPartCount; ++i) {
    // A two-pixel strip above the parts, as on a classic status bar.
    parts_[i]->setGeometry(left, 2, rightEdges_[i] - left, height() - 2);
    left = rightEdges_[i];
  }
}
