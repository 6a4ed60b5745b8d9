/*
 * Builds a service tile whose icon and name are made later by makeParts, when
 * fillInSightOrAfterStartFrame runs the callback. makeParts sizes both from the tile's width, so
 * the constructor must set the frame first.
 */
#include "shopping/ServiceCategorySingleView.h"

#include "platform/FirstFrame.h"
#include "platform/ImageLoader.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QLabel>

namespace {
constexpr int kIconSide = 44;
constexpr int kIconTop = 14;
constexpr int kNameHeight = 16;
constexpr int kNameTop = kIconTop + kIconSide + 8;
// 14 + 44 + 8 = 66 for the name's top, plus 16 gives 82, so the header's constant fails to compile
// if these drift.
static_assert(kNameTop + kNameHeight == ServiceCategorySingleView::kNameBottom);
} // namespace

ServiceCategorySingleView::ServiceCategorySingleView(const QString& urlString, const QRect& frame,
                                                     const QString& name, QWidget* parent)
    : QWidget(parent) {
    setGeometry(frame);
    // The URL and name are captured by value, because the constructor's arguments are gone by the
    // time the callback runs.
    fillInSightOrAfterStartFrame(this, [this, urlString, name] { makeParts(urlString, name); });
}

void ServiceCategorySingleView::makeParts(const QString& urlString, const QString& name) {
    m_serviceImageView = new QLabel(this);
    m_serviceImageView->setObjectName(QStringLiteral("serviceImageView"));
    // Centres the icon: a tile 75 wide puts it at x 15.
    m_serviceImageView->setGeometry((width() - kIconSide) / 2, kIconTop, kIconSide, kIconSide);
    m_serviceImageView->setScaledContents(true);
    ImageLoader::sharedInstance().setImage(m_serviceImageView, QUrl(urlString),
                                           QStringLiteral("morentupian"));
    m_serviceNameLabel =
        plainLabel(QStringLiteral("serviceNameLabel"), this, QRect(0, kNameTop, width(), kNameHeight), 13);
    m_serviceNameLabel->setAlignment(Qt::AlignCenter);
    setLabelTextColor(m_serviceNameLabel, colorWithHexString(QStringLiteral("#333333"), 1.0));
    m_serviceNameLabel->setText(name);
    // Made while the tile is already shown, the parts show themselves.
    m_serviceImageView->show();
    m_serviceNameLabel->show();
}
