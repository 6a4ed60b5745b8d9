#pragma once

#include "app/BackViewController.h"
#include "platform/TableViewDataSource.h"
#include "platform/TableViewDelegate.h"

#include <QImage>
#include <QPointer>

class AvatarCell;
class TableView;

// The customer's profile: avatar, name and sex, each changed on the server before it is kept,
// and the logout.
class UpdateInfoViewController final : public BackViewController,
                                       private TableViewDataSource,
                                       private TableViewDelegate {
    Q_OBJECT
public:
    // The picture sent to the server: a square, as a phone's editing picker crops it.
    static QImage squareCrop(const QImage& image);

    explicit UpdateInfoViewController(QWidget* parent = nullptr);
    ~UpdateInfoViewController() override;

    TableView* tableView = nullptr;
    QPointer<AvatarCell> avatarCell;

    void initUI();
    // 1 camera, 0 photo library.
    void showImagePickerForSourceType(int sourceType);
    void imagePickerDidFinishPicking(const QImage& image);
    void chooseSex();
    void logout();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    int numberOfSections(TableView& tableView) override;
    int numberOfRows(TableView& tableView, int section) override;
    TableViewCell* cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    int heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    int heightForHeader(TableView& tableView, int section) override;
    int heightForFooter(TableView& tableView, int section) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

    void changeSex(qint64 sex);
    void avatarUploaded(const QJsonObject& reply, const QImage& picture);
};
