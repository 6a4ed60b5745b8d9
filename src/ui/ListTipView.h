#pragma once

#include <QString>

class QWidget;

// The notice that lies behind a list while it has no rows to show (nothing there yet, or the
// network failed): the app's placeholder picture over a grey text. Made hidden; the label is
// named after the view with "Label" appended.
QWidget* listTipView(QWidget* parent, const QString& objectName, const QString& text);
