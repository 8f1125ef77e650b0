#pragma once

#include "ui/common/WinMovable.h"

#include <QDialog>

class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QPushButton;

// The about box: the product's name and version, the maker and its home page.
class AboutUsForm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutUsForm)

public:
    explicit AboutUsForm(QWidget *parent = nullptr);
    ~AboutUsForm() override;

    // "<product> v<version>", the version being the one the program was built as.
    [[nodiscard]] static QString productLine();

    [[nodiscard]] QLabel *productLabel() const { return m_lbProduct; }
    [[nodiscard]] QLabel *homePageLabel() const { return m_lbHomePage; }
    [[nodiscard]] QPushButton *okButton() const { return m_btnOK; }
    [[nodiscard]] QGraphicsScene *scene() const { return m_scene; }

private:
    WinMovable m_mover;
    QGraphicsScene *m_scene = nullptr;
    QGraphicsView *m_picApp = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_lbTitle = nullptr;
    QLabel *m_lbProduct = nullptr;
    QPushButton *m_btnOK = nullptr;
    QLabel *m_lbHomePage = nullptr;
};
