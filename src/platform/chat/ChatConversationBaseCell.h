#pragma once

#include "platform/TableViewCell.h"
#include "platform/chat/ChatConversationModel.h"

class QLabel;

// A row of the conversation list. Rows the list draws itself show the other party and the newest
// message; subclasses draw their own and fill them from the model.
class ChatConversationBaseCell : public TableViewCell {
    Q_OBJECT
public:
    explicit ChatConversationBaseCell(const QString& reuseIdentifier = {}, QWidget* parent = nullptr);

    ChatConversationModelPtr model() const { return m_model; }
    virtual void setDataModel(const ChatConversationModelPtr& model);

    // The words a list shows for the newest message of a conversation.
    static QString summaryOf(const ChatConversationModel& model);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ChatConversationModelPtr m_model;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_summaryLabel = nullptr;
};
