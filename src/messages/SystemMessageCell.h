#pragma once

#include "platform/TableViewCell.h"

class QLabel;
class VLMessage;

// A row of the system messages: the kind's icon (marked while unread), title, date and the text.
class SystemMessageCell : public TableViewCell {
    Q_OBJECT
public:
    static inline const QString kReuseIdentifier = QStringLiteral("MessagesTableViewCell");

    explicit SystemMessageCell(const QString& reuseIdentifier = kReuseIdentifier, QWidget* parent = nullptr);

    // Unread when the message is newer than lastMessageId.
    void fillDataWithMessage(const VLMessage& message, qint64 lastMessageId);

    QLabel* iconImageView = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* dateLabel = nullptr;
    QLabel* contentLabel = nullptr;
    QWidget* lineView = nullptr;
    // The icon's image name, for what the row shows.
    QString iconName() const { return m_iconName; }

private:
    void awakeFromNib();

    QString m_iconName;
};
