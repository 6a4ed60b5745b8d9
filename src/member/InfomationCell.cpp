/*
 * A table cell for the customer at the top of the member centre: a round 70×70 avatar, a bold name
 * and a grey mobile number, each placed at a fixed geometry. The constructor binds no customer so
 * that a new cell starts with the defaults. Each later bindDataWithUser call sets all three
 * fields, so a reused cell keeps nothing from its previous customer.
 */
#include "member/InfomationCell.h"

#include "api/NetworkManager.h"
#include "models/VLUser.h"
#include "platform/ImageLoader.h"
#include "ui/PlainLabel.h"
#include "ui/RoundImageView.h"
#include "ui/UIColorHex.h"

#include <QLabel>

InfomationCell::InfomationCell(const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(reuseIdentifier, parent), avatarImageView(new RoundImageView(35, this)),
      userNameLabel(plainLabel(QStringLiteral("userNameLabel"), this, QRect(100, 24, 240, 24), 17, true)),
      userPhoneLabel(plainLabel(QStringLiteral("userPhoneLabel"), this, QRect(100, 54, 240, 20), 14)) {
    avatarImageView->setObjectName(QStringLiteral("avatarImageView"));
    avatarImageView->setGeometry(15, 15, 70, 70);
    avatarImageView->setScaledContents(true);
    setLabelTextColor(userNameLabel, colorWithHexString(QStringLiteral("#333333"), 1.0));
    setLabelTextColor(userPhoneLabel, colorWithHexString(QStringLiteral("#999999"), 1.0));
    // Binding nullptr gives the default avatar, kDefaultName and an empty phone.
    bindDataWithUser(nullptr);
}

void InfomationCell::bindDataWithUser(const VLUser* user) {
    const QString avatarURL = user ? user->avatarURL : QString();
    // The avatar path is joined to the API domain. "loading" shows while the image is fetched, and
    // kDefaultAvatar shows if the fetch fails. An empty path skips the fetch and shows the default
    // at once.
    if (!avatarURL.isEmpty())
        ImageLoader::sharedInstance().setImage(
            avatarImageView, QUrl(NetworkManager::sharedInstance().domainName() + avatarURL),
            QStringLiteral("loading"), {.failureImageName = kDefaultAvatar});
    else
        ImageLoader::sharedInstance().setImage(avatarImageView, QUrl(), kDefaultAvatar);
    // A missing customer or an empty name both fall back to kDefaultName.
    userNameLabel->setText(user && !user->name.isEmpty() ? user->name : kDefaultName);
    userPhoneLabel->setText(user ? user->phone : QString());
}
