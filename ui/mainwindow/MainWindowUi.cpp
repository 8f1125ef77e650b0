/*
 * Builds the main window's widgets in code. A horizontal splitter holds the database tree, then a
 * middle column (search row, keyword label, contact list, total label), then the contact detail
 * panel. The menu bar, status bar and a fixed top tool bar follow. setupUi fills the MainWindowUi
 * pointers; each widget is created with a parent inside the window, so Qt deletes it with the
 * window. The pointers stay null until this has run.
 */
#include "ui/mainwindow/MainWindowUi.h"

#include "ui/contacts/ContactDisplayer.h"
#include "ui/tree/MyTreeView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

void MainWindowUi::setupUi(QMainWindow *window)
{
    window->setObjectName(QStringLiteral("MainWindow"));
    // The menu bar below is given the same 1000-pixel width.
    window->resize(1000, 600);

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    verticalLayout_2 = new QVBoxLayout(centralWidget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    // No margins and 2-pixel spacing, so the splitter fills the central area edge to edge.
    verticalLayout_2->setSpacing(2);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    splitter = new QSplitter(Qt::Horizontal, centralWidget);
    splitter->setObjectName(QStringLiteral("splitter"));
    // A 1-pixel handle, and no pane can be dragged down to nothing.
    splitter->setHandleWidth(1);
    splitter->setChildrenCollapsible(false);

    treeMain = new MyTreeView(splitter);
    treeMain->setObjectName(QStringLiteral("treeMain"));
    // One node at a time, since the tree commands act on a single selected node.
    treeMain->setSelectionMode(QAbstractItemView::SingleSelection);
    treeMain->setHeaderHidden(true);
    splitter->addWidget(treeMain);

    widget_2 = new QWidget(splitter);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    verticalLayout = new QVBoxLayout(widget_2);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    widget = new QWidget(widget_2);
    widget->setObjectName(QStringLiteral("widget"));
    // Fixed height keeps the search row's size while the contact list takes the rest of the
    // column.
    widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    horizontalLayout = new QHBoxLayout(widget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    txtKeyword = new QLineEdit(widget);
    txtKeyword->setObjectName(QStringLiteral("txtKeyword"));
    txtKeyword->setClearButtonEnabled(true);
    horizontalLayout->addWidget(txtKeyword);
    btnSearch = new QToolButton(widget);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setIcon(QIcon(QStringLiteral(":/res/search.png")));
    btnSearch->setText(QStringLiteral("..."));
    horizontalLayout->addWidget(btnSearch);
    verticalLayout->addWidget(widget);

    lbDisplayKeyword = new QLabel(widget_2);
    lbDisplayKeyword->setObjectName(QStringLiteral("lbDisplayKeyword"));
    lbDisplayKeyword->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A pale band with padding; word wrap lets a long keyword take several lines.
    lbDisplayKeyword->setStyleSheet(QStringLiteral("background-color:#FFFFDE;\npadding:2px 10px;"));
    lbDisplayKeyword->setWordWrap(true);
    verticalLayout->addWidget(lbDisplayKeyword);

    treeContacts = new MyTreeView(widget_2);
    treeContacts->setObjectName(QStringLiteral("treeContacts"));
    treeContacts->setStyleSheet(QString());
    // Extended selection lets Ctrl and Shift pick many contacts for the row-only commands.
    treeContacts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No indentation or root decoration: the contact list is flat and reads like a table.
    treeContacts->setIndentation(0);
    treeContacts->setRootIsDecorated(false);
    treeContacts->setUniformRowHeights(true); // 100k rows scroll smoothly only with this
    treeContacts->header()->setStretchLastSection(false); // the window sizes every column
    // Any column header sorts the list by that column, a second click the other way round.
    treeContacts->header()->setSortIndicator(0, Qt::AscendingOrder);
    treeContacts->setSortingEnabled(true);
    verticalLayout->addWidget(treeContacts);

    lbTotal = new QLabel(widget_2);
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    lbTotal->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // At least 25 pixels tall, so the total stays visible under the list.
    lbTotal->setMinimumSize(25, 25);
    lbTotal->setSizeIncrement(25, 25);
    lbTotal->setStyleSheet(QStringLiteral("border-top:none;"));
    lbTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Placeholder until contacts are counted, translated in the "MainWindow" context.
    lbTotal->setText(QCoreApplication::translate("MainWindow", "Total:0"));
    verticalLayout->addWidget(lbTotal);
    splitter->addWidget(widget_2);

    wdContactInfo = new ContactDisplayer(splitter);
    wdContactInfo->setObjectName(QStringLiteral("wdContactInfo"));
    wdContactInfo->setStyleSheet(QStringLiteral("background-color:#F1F5FB;"));
    splitter->addWidget(wdContactInfo);

    verticalLayout_2->addWidget(splitter);
    window->setCentralWidget(centralWidget);

    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    // Qt's menu bar layout takes over this geometry once setMenuBar places it.
    menuBar->setGeometry(0, 0, 1000, 21);
    window->setMenuBar(menuBar);

    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusBar->setStyleSheet(QStringLiteral("QStatusBar::item{border: 0px}"));
    window->setStatusBar(statusBar);

    toolBar = new QToolBar(window);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    // With no allowed areas and neither movable nor floatable, the tool bar stays where addToolBar
    // puts it, at the top.
    toolBar->setAllowedAreas(Qt::NoToolBarArea);
    toolBar->setIconSize(QSize(58, 58));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    window->addToolBar(Qt::TopToolBarArea, toolBar);
}
