#pragma once

#include "app/TabbarModel.h"
#include "models/RecordProperty.h"
#include "platform/TabBarController.h"

#include <QImage>
#include <QJsonObject>

// The root four-tab shell: home, community store, cart and me, each in its own navigation stack.
// It takes its icons from the server when the server names them, keeps the cart tab's count badge
// and asks a logged-out customer who taps the me tab to log in.
class VLTabbarController : public TabBarController {
    Q_OBJECT
public:
    static constexpr int kTabCount = 4;
    static constexpr int kCartTabIndex = 2;
    static constexpr int kMemberTabIndex = 3;

    explicit VLTabbarController(QWidget* parent = nullptr);
    ~VLTabbarController() override;

    // Recounts the cart badge from Global's cart.
    void bageChanged();
    // A session the server ended.
    void logout();

protected:
    void viewDidLoad() override;
    void didSelectViewController(ViewController* controller) override;

private:
    void applyTabIcons(const QJsonObject& reply, const RecordList<TabbarModel>& tabs);
    void loadTabIcon(int index);
    void presentLogin();

    RecordList<TabbarModel> m_tabbarDataArr;
};
