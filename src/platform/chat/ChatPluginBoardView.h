#pragma once

#include <QWidget>
#include <vector>

class QToolButton;

// The extra board under the input bar: one button per thing that can be sent besides text.
class ChatPluginBoardView : public QWidget {
    Q_OBJECT
public:
    enum ItemTag { Album = 1001, Camera = 1002, Location = 1003 };
    static constexpr int kHeight = 110;

    explicit ChatPluginBoardView(QWidget* parent = nullptr);

    int itemCount() const { return int(m_items.size()); }
    QToolButton* itemAt(int index) const;
    // The item's tag; -1 for an index out of range.
    int tagAt(int index) const;
    void removeItemAt(int index);

signals:
    void itemClicked(int tag);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void addItem(int tag, const QString& title, const QString& objectName);
    void layoutItems();

    std::vector<std::pair<int, QToolButton*>> m_items;
};
