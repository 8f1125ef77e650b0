#pragma once

#include <QItemSelection>
#include <QTreeView>

// The tree view of the main window's tree and contact list. It tells the window about
// selection changes and context-menu requests before doing its own handling, so the window
// sees the new selection first and can build its menu at the cursor.
class MyTreeView final : public QTreeView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyTreeView)

public:
    explicit MyTreeView(QWidget *parent = nullptr);

    // A line drawn in the empty view (a search without hits says so); none when empty.
    void setPlaceholderText(const QString &text);
    [[nodiscard]] const QString &placeholderText() const { return m_placeholderText; }

signals:
    void onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void createContextMenu();

protected slots:
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_placeholderText;
};
