#pragma once

#include <QString>

// The name a goods row whose texts are painted gives a screen reader, the same on every screen:
// the texts it shows, in the order it shows them, then "暂时缺货" where its quantity control is
// blanked, else its count as "数量N". Empty texts are left out.
QString goodsRowAccessibleName(const QString& name, const QString& size, const QString& price,
                               const QString& count, bool outOfStock = false);
