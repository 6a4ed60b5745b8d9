#include "member/MemberCenterViewController.h"

MemberCenterViewController::MemberCenterViewController(QWidget* parent) : ViewController(parent) {}

void MemberCenterViewController::viewDidLoad() {
    setTitle(QStringLiteral("我的"));
}
