/*
 * Joins the shown texts of a goods row with "，", skipping empty ones, then adds the stock note or
 * the count.
 */
#include "shopping/GoodsRowName.h"

#include <QStringList>

QString goodsRowAccessibleName(const QString& name, const QString& size, const QString& price,
                               const QString& count, bool outOfStock) {
    QStringList parts;
    for (const QString* text : {&name, &size, &price}) {
        if (!text->isEmpty())
            parts << *text;
    }
    if (outOfStock)
        parts << QStringLiteral("暂时缺货");
    else if (!count.isEmpty())
        parts << QStringLiteral("数量%1").arg(count);
    // For name "A", size "", price "5" and count "2", the result is "A，5，数量2".
    return parts.join(QStringLiteral("，"));
}
