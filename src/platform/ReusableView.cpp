/*
 * Stores the reuse identifier under which a queue parks the view.
 */
#include "platform/ReusableView.h"

ReusableView::ReusableView(const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent), m_reuseIdentifier(reuseIdentifier) {}
