/*
 * Shows the customer's profile as a three-section table: the avatar, then name and sex, then
 * logout. It also carries out each change. Name edits go to UsernameViewController. Sex and avatar
 * go to the server first, and only a reply with code 000000 lets the global user take the new
 * value and be written to cache; a refused cache write restores the old value. Logout ends the
 * session through Global, then moves to the first tab and pops the page. Every asynchronous
 * callback holds a QPointer and touches the page only while it exists.
 */
#include "member/UpdateInfoViewController.h"

#include "api/NetworkManager.h"
#include "app/VLTabbarController.h"
#include "core/CacheManager.h"
#include "core/Global.h"
#include "member/AvatarCell.h"
#include "member/ChooseSexView.h"
#include "member/MemberCenterCell.h"
#include "member/MemberCenterCellModel.h"
#include "member/MemberPageTable.h"
#include "member/UsernameViewController.h"
#include "platform/ImageLoader.h"
#include "platform/ImagePicker.h"
#include "platform/NavigationController.h"
#include "platform/TabBarController.h"
#include "platform/TableView.h"
#include "platform/Window.h"
#include "platform/chat/ChatClient.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"
#include "ui/VLActionSheet.h"
#include "ui/VLAlertView.h"
#include "ui/VLProgressHUD.h"

#include <QBuffer>
#include <QLabel>
#include <QPointer>

namespace {

// Reuse identifiers for the two dequeued cell kinds; viewDidLoad registers a factory for each.
const QString kAvatarCell = QStringLiteral("kAvatarCell");
const QString kMemberCenterCell = QStringLiteral("kMemberCenterCell2");

// Any value other than 1 shows as 女, including the 0 passed when there is no user.
QString sexText(qint64 sex) {
    return sex == 1 ? QStringLiteral("男") : QStringLiteral("女");
}

// Encodes into memory at JPEG quality 40; an image that fails to save yields an empty array.
QByteArray jpegAtQuality40(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 40);
    return data;
}

} // namespace

// Cuts the largest centred square. For example, 400×300 gives side 300 at x (400−300)/2 = 50, y 0.
QImage UpdateInfoViewController::squareCrop(const QImage& image) {
    const int side = qMin(image.width(), image.height());
    return image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

UpdateInfoViewController::UpdateInfoViewController(QWidget* parent) : BackViewController(parent) {}

// Unhooks the table from this page so it cannot call back into a destroyed data source or
// delegate.
UpdateInfoViewController::~UpdateInfoViewController() {
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

void UpdateInfoViewController::viewDidLoad() {
    BackViewController::viewDidLoad();
    // The table must exist before cells are registered and before it gets its data source and
    // delegate. viewWillAppear also relies on it being set here.
    tableView = addMemberPageTable(this);
    tableView->registerCell(kAvatarCell, [] { return new AvatarCell(kAvatarCell); });
    tableView->registerCell(kMemberCenterCell, [] { return new MemberCenterCell(kMemberCenterCell); });
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    initUI();
}

void UpdateInfoViewController::initUI() {
    setTitle(QStringLiteral("修改资料"));
}

void UpdateInfoViewController::viewWillAppear(bool animated) {
    BackViewController::viewWillAppear(animated);
    // The name page may have changed the name.
    tableView->reloadData();
}

// Avatar, then name and sex, then logout.
int UpdateInfoViewController::numberOfSections(TableView&) {
    return 3;
}

int UpdateInfoViewController::numberOfRows(TableView&, int section) {
    // Section 1 holds name (row 0) and sex (row 1); sections 0 and 2 hold one row each.
    return section == 1 ? 2 : 1;
}

TableViewCell* UpdateInfoViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    const std::shared_ptr<VLUser>& user = Global::sharedInstance().user;
    if (indexPath.section == 0) {
        auto* cell = static_cast<AvatarCell*>(table.dequeueReusableCell(kAvatarCell));
        // The image URL is the server's domain followed by the stored path. With no path, the
        // dequeued cell keeps whatever image it had.
        if (user && !user->avatarURL.isEmpty())
            ImageLoader::sharedInstance().setImage(
                cell->avatarImageView, QUrl(NetworkManager::sharedInstance().domainName() + user->avatarURL),
                QString());
        // The last avatar cell handed out is remembered so that a finished upload can show its new
        // picture in it.
        avatarCell = cell;
        return cell;
    }
    if (indexPath.section == 1) {
        auto* cell = static_cast<MemberCenterCell*>(table.dequeueReusableCell(kMemberCenterCell));
        // Row 0 shows the name and any other row shows the sex, each with an empty or default
        // value when there is no user.
        const auto model =
            indexPath.row == 0
                ? MemberCenterCellModelMake(QStringLiteral("ziliao_name"), QStringLiteral("用户名"),
                                            user ? user->name : QString())
                : MemberCenterCellModelMake(QStringLiteral("ziliao_xingbie"), QStringLiteral("性别"),
                                            sexText(user ? user->sex : 0));
        cell->bindDataWithMemberCenterCellModel(*model);
        return cell;
    }
    // Made anew each time: the logout row carries nothing a reload could leave behind.
    auto* cell = new TableViewCell(QStringLiteral("T"));
    auto* label =
        plainLabel(QStringLiteral("logoutLabel"), cell, QRect((Window::kWidth - 100) / 2, 16, 100, 18), 16);
    label->setText(QStringLiteral("退出登录"));
    label->setAlignment(Qt::AlignCenter);
    setLabelTextColor(label, colorWithHexString(QStringLiteral("#1A9EF2"), 1.0));
    return cell;
}

// The avatar row is 60 high; name, sex and logout rows are 50.
int UpdateInfoViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    return indexPath.section == 0 ? 60 : 50;
}

int UpdateInfoViewController::heightForHeader(TableView&, int section) {
    // qBound keeps any section index inside the table: an index below 0 reads 6, and one above 2
    // reads 23.
    static const int heights[] = {6, 5, 23};
    return heights[qBound(0, section, 2)];
}

int UpdateInfoViewController::heightForFooter(TableView&, int section) {
    // Only the logout section gets a 6-high footer; the others get 1.
    return section == 2 ? 6 : 1;
}

void UpdateInfoViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (indexPath.section == 0) {
        // Two choices: index 0 takes a photo and index 1 picks from the album.
        auto* sheet = new VLActionSheet({QStringLiteral("拍照"), QStringLiteral("从相册中选取")},
                                        colorWithHexString(QStringLiteral("#1A9EF2"), 1.0));
        sheet->setObjectName(QStringLiteral("photoSourceSheet"));
        QPointer<UpdateInfoViewController> self(this);
        sheet->setButtonClickIndexHandler([self](int index) {
            // Any later index, such as a cancel, is ignored, as is a tap after the page is gone.
            if (!self || index > 1)
                return;
            // Maps the sheet order to the picker's source types: index 0 becomes 1 (camera) and
            // index 1 becomes 0 (library).
            self->showImagePickerForSourceType(index == 0 ? 1 : 0);
        });
        sheet->show();
    } else if (indexPath.section == 1 && indexPath.row == 0) {
        // The name row opens the name page; its change shows here through the reload in
        // viewWillAppear.
        if (NavigationController* navigation = navigationController())
            navigation->pushViewController(new UsernameViewController, true);
    } else if (indexPath.section == 1) {
        // Any other row of section 1 is the sex row.
        chooseSex();
    } else {
        // Every remaining tap is the logout row, which asks for confirmation first.
        auto* alert =
            new VLAlertView(QStringLiteral("确定退出登录？"), QStringLiteral("取消"), QStringLiteral("确定"));
        alert->setObjectName(QStringLiteral("logoutAlert"));
        QPointer<UpdateInfoViewController> self(this);
        alert->setButtonClick([self](int button) {
            // Only the second button, 确定, logs out.
            if (self && button == 1)
                self->logout();
        });
        alert->show();
    }
}

void UpdateInfoViewController::chooseSex() {
    // Each choice goes to changeSex, unless the page has gone by then.
    auto* view = new ChooseSexView;
    view->show();
    QPointer<UpdateInfoViewController> self(this);
    view->chooseSexHandler = [self](qint64 sex) {
        if (self)
            self->changeSex(sex);
    };
}

void UpdateInfoViewController::changeSex(qint64 sex) {
    // The loading text stays until one of the reply branches replaces it.
    VLProgressHUD::showLoadingText(QStringLiteral("保存中..."));
    QPointer<UpdateInfoViewController> self(this);
    NetworkManager::sharedInstance().updateUserSexWithSex(
        sex,
        [self, sex](const QJsonObject& reply) {
            // Any code other than 000000 counts as failure, including a reply with no code at all.
            if (reply.value(QLatin1String("code")).toString() != QLatin1String("000000")) {
                VLProgressHUD::showFailureText(QStringLiteral("修改失败"));
                return;
            }
            // With no signed-in user, the server's change is still reported as a success and the
            // row reloads.
            if (const auto& user = Global::sharedInstance().user) {
                // Changed only once it is kept: a user the disk refuses stays as it was, on screen
                // and on disk, and the customer is told so rather than shown it saved.
                const qint64 before = user->sex;
                user->sex = sex;
                if (!CacheManager::sharedInstance().setUserCache(user)) {
                    user->sex = before;
                    VLProgressHUD::showFailureText(kProfileNotSaved);
                    return;
                }
            }
            VLProgressHUD::showSuccessText(QStringLiteral("修改成功"));
            // The row is rebuilt from the user, never kept across a reload.
            if (self && self->tableView)
                self->tableView->reloadRow({1, 1});
        },
        [](const HttpError&) { VLProgressHUD::showFailureText(QStringLiteral("修改失败")); });
}

void UpdateInfoViewController::showImagePickerForSourceType(int sourceType) {
    // Source type 1 is the camera, which this page never opens.
    if (sourceType == 1) {
        // A desktop has no camera. A toast would be gone with the sheet before it is read, so the
        // notice waits for the customer.
        auto* notice = new VLAlertView(QStringLiteral("此设备没有相机"), QStringLiteral("确定"), QString());
        notice->show();
        return;
    }
    // A null result means no picture was chosen, and nothing is uploaded.
    const QImage picked = ImagePicker::pickImage(this);
    if (!picked.isNull())
        imagePickerDidFinishPicking(picked);
}

void UpdateInfoViewController::imagePickerDidFinishPicking(const QImage& image) {
    // Cropped before encoding, so the server and the cell both get the same square.
    const QImage picture = squareCrop(image);
    VLProgressHUD::showLoadingText(QStringLiteral("上传中..."));
    const auto& user = Global::sharedInstance().user;
    QPointer<UpdateInfoViewController> self(this);
    NetworkManager::sharedInstance().uploadUserAvatarWithImageData(
        jpegAtQuality40(picture), user ? user->avatarId : 0,
        [self, picture](const QJsonObject& reply) {
            if (reply.value(QLatin1String("code")).toString() != QLatin1String("000000")) {
                VLProgressHUD::showFailureText(QStringLiteral("上传失败"));
                return;
            }
            // attachmentPath and attachmentId in datas become the new avatar; a missing id reads
            // as 0.
            const QJsonObject datas = reply.value(QLatin1String("datas")).toObject();
            const QString path = datas.value(QLatin1String("attachmentPath")).toString();
            const auto& user = Global::sharedInstance().user;
            if (user) {
                // As the sex: the new avatar shows, here and in chat, only once the user is kept.
                const qint64 beforeId = user->avatarId;
                const QString beforeUrl = user->avatarURL;
                // The id may come as a number or a string; toVariant().toLongLong() accepts both.
                user->avatarId = datas.value(QLatin1String("attachmentId")).toVariant().toLongLong();
                user->avatarURL = path;
                if (!CacheManager::sharedInstance().setUserCache(user)) {
                    user->avatarId = beforeId;
                    user->avatarURL = beforeUrl;
                    VLProgressHUD::showFailureText(QStringLiteral("头像保存失败！"));
                    return;
                }
            }
            VLProgressHUD::showSuccessText(QStringLiteral("上传成功"));
            // Chat gets the new portrait only if it has a current user. The new profile keeps that
            // user's id and name and points at the domain plus the new path.
            ChatClient& chat = ChatClient::sharedClient();
            if (const ChatUserInfoPtr current = chat.currentUserInfo()) {
                auto profile = std::make_shared<ChatUserInfo>(
                    current->userId, current->name, NetworkManager::sharedInstance().domainName() + path);
                chat.refreshUserInfoCache(profile, profile->userId);
                chat.setCurrentUserInfo(profile);
            }
            // The picture in hand shows at once; the host's copy is for the next time.
            if (self && self->avatarCell)
                ImageLoader::sharedInstance().setImage(self->avatarCell->avatarImageView, QUrl(), QString());
            if (self && self->avatarCell)
                self->avatarCell->avatarImageView->setPixmap(QPixmap::fromImage(picture));
        },
        [](const HttpError&) { VLProgressHUD::showFailureText(QStringLiteral("上传失败")); });
}

// If endSession returns false the method stops, and tabs and page stay as they are.
void UpdateInfoViewController::logout() {
    // The device forgets the customer before the back-end hears of it. A disk that refuses the
    // settings leaves the session on both sides, and the customer is told; the other way round the
    // back-end would have ended a session that the device still used, with the customer's name
    // and phone kept on it.
    if (!Global::endSession(Global::SessionEnd::LoggedOut))
        return;
    // Without the app's shell (a page shown on its own) the tab bar that holds the page is the root.
    if (VLTabbarController* root = Global::sharedInstance().rootTabBarController)
        root->setSelectedIndex(0);
    else if (TabBarController* tabs = tabBarController())
        tabs->setSelectedIndex(0);
    // Popped without animation, after the tab has been switched.
    if (NavigationController* navigation = navigationController())
        navigation->popViewControllerAnimated(false);
}
