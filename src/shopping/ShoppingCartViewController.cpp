#include "shopping/ShoppingCartViewController.h"

ShoppingCartViewController::ShoppingCartViewController(QWidget* parent) : ViewController(parent) {}

void ShoppingCartViewController::viewDidLoad() {
    setTitle(QStringLiteral("购物车"));
}
