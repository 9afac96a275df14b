#include "app/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "app/status_bar.h"

namespace {

// Qt asks once per class name up the object's class chain, most derived
// first; answering only for "StatusBar" leaves every other widget to Qt.
QAccessibleInterface* programWidgetFactory(const QString& className, QObject* object) {
  if (className != QLatin1String("StatusBar")) return nullptr;
  auto* bar = qobject_cast<StatusBar*>(object);
  if (!bar) return nullptr;
  // The parts stay the bar's accessible children: QAccessibleWidget lists
  // the widget's child widgets, and each label reads as its own text.
  return new QAccessibleWidget(bar, QAccessible::StatusBar);
}

}  // namespace

void installAccessibility() {
  // Qt ignores a factory that is already installed.
  QAccessible::installFactory(programWidgetFactory);
}
