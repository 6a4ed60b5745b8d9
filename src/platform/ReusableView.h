#pragma once

#include <QString>
#include <QWidget>

// A widget that a list or grid may hand out again for another row once its row has scrolled away.
class ReusableView : public QWidget {
    Q_OBJECT
public:
    explicit ReusableView(const QString& reuseIdentifier = {}, QWidget* parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(const QString& identifier) { m_reuseIdentifier = identifier; }

    // Called before the view is handed out again; the owner fills it anew afterwards.
    virtual void prepareForReuse() {}

private:
    QString m_reuseIdentifier;
};
