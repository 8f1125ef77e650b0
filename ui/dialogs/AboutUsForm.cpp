/*
 * Builds the about dialog in code with fixed positions: the application icon shown in a graphics
 * view, the maker line, a title, the product name and version, the home page link and an OK
 * button. The dialog is frameless and uses the application style sheet. m_mover is constructed
 * with the dialog, and the scene is owned by the dialog as its QObject parent.
 */
#include "ui/dialogs/AboutUsForm.h"

#include "ui/common/Branding.h"
#include "ui/common/DesktopOpen.h"
#include "ui/common/StyleSheet.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

AboutUsForm::AboutUsForm(QWidget *parent)
    : QDialog(parent)
    , m_mover(this)
    , m_scene(new QGraphicsScene(this))
{
    setObjectName(QStringLiteral("AboutUsForm"));
    resize(400, 194);
    setWindowTitle(tr("Dialog"));

    m_picApp = new QGraphicsView(this);
    m_picApp->setObjectName(QStringLiteral("picApp"));
    m_picApp->setGeometry(20, 40, 64, 64);
    m_picApp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_picApp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_picApp->setStyleSheet(QStringLiteral("background:Transparent;border:0;"));

    m_label = new QLabel(tr("Made by %1.").arg(Branding::makerName.toString()), this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setGeometry(100, 80, 221, 16);

    m_lbTitle = new QLabel(tr("关于"), this);
    m_lbTitle->setObjectName(QStringLiteral("lbTitle"));
    m_lbTitle->setGeometry(20, 10, 121, 16);

    m_lbProduct = new QLabel(productLine(), this);
    m_lbProduct->setObjectName(QStringLiteral("lbProduct"));
    m_lbProduct->setGeometry(100, 48, 281, 31);
    m_lbProduct->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lbProduct->setWordWrap(true);

    m_btnOK = new QPushButton(tr("OK"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnOK->setGeometry(160, 160, 75, 23);

    m_lbHomePage = new QLabel(this);
    m_lbHomePage->setObjectName(QStringLiteral("lbHomePage"));
    m_lbHomePage->setGeometry(20, 120, 201, 16);
    // Opened as the window's other links are: without a browser, a box shows the address.
    m_lbHomePage->setTextFormat(Qt::RichText);
    connect(m_lbHomePage, &QLabel::linkActivated, this, [](const QString &target) {
        openOrShowAddress(target, tr("No web browser could be started. The page is at this address:"));
    });
    const QString site = Branding::webSite.toString();
    // The address is escaped once and used both as the link target and as the visible text, so
    // characters such as & or < cannot break the markup.
    m_lbHomePage->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(site.toHtmlEscaped()));

    // With the frameless hint the system title bar is not drawn, so the window title set above is
    // not shown on the window.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(loadStyleSheet(applicationStyleSheetPath()));
    // Accepts on press, not on release.
    connect(m_btnOK, &QPushButton::pressed, this, &QDialog::accept);

    // Scaled to 64 pixels high to fill the 64×64 view, whose scroll bars are off.
    const QPixmap picture = QPixmap(QStringLiteral(":/main_icon")).scaledToHeight(64, Qt::FastTransformation);
    m_scene->addPixmap(picture);
    m_picApp->setScene(m_scene);
}

AboutUsForm::~AboutUsForm() = default;

QString AboutUsForm::productLine()
{
    // The version comes from the QCP_VERSION macro, which must expand to a string literal for
    // QStringLiteral.
    return QStringLiteral("%1 v%2").arg(QObject::tr("Quillmarten Contact Porter"), QStringLiteral(QCP_VERSION));
}
