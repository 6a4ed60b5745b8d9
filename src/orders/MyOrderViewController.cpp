#include "orders/MyOrderViewController.h"

MyOrderViewController::MyOrderViewController(QWidget* parent) : BackViewController(parent) {}

void MyOrderViewController::viewDidLoad() {
    BackViewController::viewDidLoad();
    if (chooseOrderType == 0)
        chooseOrderType = 1;
    setTitle(chooseOrderType == 1 ? QStringLiteral("商超订单") : QStringLiteral("服务订单"));
}
