#pragma once

#include "app/BackViewController.h"

#include <QString>
#include <functional>

class QLabel;
class QPlainTextEdit;

// "添加备注": the remark of an order, at most 100 characters, for both the store checkout and the
// service order confirmation. "确定" hands the text back (empty when the field is empty) and
// closes the page; back closes it and hands nothing.
class AddTipMessageViewController : public BackViewController {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 100;

    explicit AddTipMessageViewController(QWidget* parent = nullptr);

    // The remark to edit; set before the push, left empty for a new remark.
    QString content;
    void setContent(const QString& text) { content = text; }
    std::function<void(const QString&)> block;
    void setBlock(std::function<void(const QString&)> handler) { block = std::move(handler); }

    QPlainTextEdit* textView() const { return m_textView; }
    QLabel* tipLabel() const { return m_tipLabel; }
    QLabel* wordCountLabel() const { return m_wordCountLabel; }

    void comfirm();
    void backTo();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textViewDidBeginEditing();
    void inputChanged();
    void showCount(qsizetype length);
    bool hasMarkedText() const;
    void layoutCounter();

    QPlainTextEdit* m_textView = nullptr;
    QLabel* m_tipLabel = nullptr;
    QLabel* m_wordCountLabel = nullptr;
    QLabel* m_leftLabel = nullptr;
    QLabel* m_unitLabel = nullptr;
    bool m_contentShown = false;
    bool m_editingBegan = false;
    bool m_confirmed = false;
};
