/*
 * Declares the hub controller. It is a BackViewController page and also the delegate of both
 * address lists it embeds. The getters expose its menu, tabs, underline, scroll view and the two
 * lists. The two click slots are public and are connected to the tabs in initUI. The four delegate
 * overrides receive the lists' add and update requests, each with the completion blocks to pass
 * back.
 */
#pragma once

#include "app/BackViewController.h"
#include "member/SMAddressViewControllerDelegate.h"
#include "member/ServiceAddressViewControllerDelegate.h"

class QPushButton;
class ScrollView;
class SMAddressViewController;
class ServiceAddressViewController;

// "我的地址": the delivery addresses (left) and the service addresses (right) side by side under a
// two-tab menu. Both lists run as address books with the hub as their delegate: the hub opens the
// matching editor and passes its result back to the list.
class AddressListViewController final : public BackViewController,
                                        public ServiceAddressViewControllerDelegate,
                                        public SMAddressViewControllerDelegate {
    Q_OBJECT
public:
    // Duration of the underline slide in chooseTab, in milliseconds.
    static constexpr int kUnderlineMs = 200;

    explicit AddressListViewController(QWidget* parent = nullptr);

    QWidget* menuView() const { return m_menuView; }
    QPushButton* supermarketButton() const { return m_supermarketButton; }
    QPushButton* serviceButton() const { return m_serviceButton; }
    QWidget* bottomView() const { return m_bottomView; }
    ScrollView* contentScrollView() const { return m_contentScrollView; }
    SMAddressViewController* smAddressVC() const { return m_smAddressVC; }
    ServiceAddressViewController* serviceAddressVC() const { return m_serviceAddressVC; }

    void supermarketButtonClick();
    void serviceButtonClick();

    void serviceAddressViewController(
        ServiceAddressViewController& controller,
        ServiceAddressViewControllerDelegate::AddressCompletion addAddressCompletion) override;
    void serviceAddressViewController(
        ServiceAddressViewController& controller, const std::shared_ptr<VLAddress>& updateAddress,
        ServiceAddressViewControllerDelegate::AddressCompletion updateAddressCompletion,
        std::function<void()> deleteCompletion) override;
    void
    smAddressViewController(SMAddressViewController& controller,
                            SMAddressViewControllerDelegate::AddressCompletion addAddressCompletion) override;
    void smAddressViewController(SMAddressViewController& controller,
                                 const std::shared_ptr<VLSuperAddress>& updateAddress,
                                 SMAddressViewControllerDelegate::AddressCompletion updateAddressCompletion,
                                 std::function<void()> deleteCompletion) override;

protected:
    // Runs the base set-up, then initUI; all the widget members stay null until this has run.
    void viewDidLoad() override;

private:
    void initUI();
    // Recolours `chosen` and `other` and shows page 0 or 1.
    void chooseTab(QPushButton* chosen, QPushButton* other, int page);
    // Pushes the editor with animation, or deletes it later when no navigation controller exists.
    void push(ViewController* editor);

    QWidget* m_menuView = nullptr;
    QPushButton* m_supermarketButton = nullptr;
    QPushButton* m_serviceButton = nullptr;
    QWidget* m_bottomView = nullptr;
    ScrollView* m_contentScrollView = nullptr;
    // Both lists are created in initUI and given parents inside the scroll view's content view.
    SMAddressViewController* m_smAddressVC = nullptr;
    ServiceAddressViewController* m_serviceAddressVC = nullptr;
};
