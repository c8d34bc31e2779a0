#pragma once
// Helpers for driving the window with real clicks and keys.
#include <QApplication>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

namespace pelgrave::test {

// The node reached by captions from the top (each step a child's caption).
inline QTreeWidgetItem* FindNode(QTreeWidget* tree, const QStringList& captions) {
    if (tree->topLevelItemCount() == 0 || captions.isEmpty()) return nullptr;
    QTreeWidgetItem* node = tree->topLevelItem(0);
    for (const QString& caption : captions) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < node->childCount() && !next; ++i)
            if (node->child(i)->text(0) == caption) next = node->child(i);
        if (!next) return nullptr;
        node = next;
    }
    return node;
}

inline void ClickNode(QTreeWidget* tree, QTreeWidgetItem* node) {
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) p->setExpanded(true);
    tree->scrollToItem(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
}

// Selects the node and toggles its check box with the space bar.
inline void ToggleCheck(QTreeWidget* tree, QTreeWidgetItem* node) {
    ClickNode(tree, node);
    QTest::keyClick(tree, Qt::Key_Space);
}

// Runs fn on the next modal window once it shows (dialogs and questions
// opened by exec() block the test until then).
inline void OnNextModal(std::function<void(QWidget*)> fn) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            fn(modal);
        }
    });
    timer->start();
}

// Runs fn on the next modal window of type W (e.g. a message box opened over
// a dialog that is already modal).
template <class W>
void OnNextModalOf(std::function<void(W*)> fn) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        if (auto* modal = qobject_cast<W*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            fn(modal);
        }
    });
    timer->start();
}

} // namespace pelgrave::test
